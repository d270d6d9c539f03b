#!/bin/sh
# Runs inside the virtual X server and D-Bus session of screenshot.sh: starts the real program with a
# picture named on its command line, under a window manager and with a screen reader's view of it, and
# drives it as a user does.
set -eu
program=$1
output=$2
data=$3
here=$(dirname "$0")
title='^Pixadoro 2009$'
work=$(mktemp -d)

fail() {
  echo "screenshot: $*" >&2
  exit 1
}
cleanup() {
  for process in ${app:-} ${reader:-} ${wm:-}; do
    kill "$process" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits for a condition, given as a command, up to two minutes: long enough for the search for the
# optimal format in the sanitizer build on a machine busy with other work.
wait_for() {
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] || return 1
    sleep 0.1
  done
}
wm_is_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# What a screen reader learns of the program's controls: "role<TAB>name<TAB>x y width height<TAB>text".
controls() { /usr/bin/python3 "$here/read-controls.py" pixadoro; }
# The control of that role and name, as "role<TAB>name<TAB>place<TAB>text".
control() { controls | awk -F '\t' -v role="$1" -v name="$2" '$1 == role && $2 == name { print; exit }'; }
# The text of the edit box of that name, as the screen reader reads it.
box_text() { control text "$1" | cut -f 4; }
# The middle of the control of that role and name on the screen, as "x y".
middle() {
  set -- "$1" "$2" $(control "$1" "$2" | cut -f 3)
  [ $# -eq 6 ] || fail "there is no $1 \"$2\""
  echo $(($3 + $5 / 2)) $(($4 + $6 / 2))
}
# Clicks the control of that role and name in its middle; "2" clicks twice, as a double click.
click() {
  xdotool mousemove --sync $(middle "$1" "$2") click --repeat "${3:-1}" --delay 80 1
}
# Puts a text into the edit box of that name as a user types it, then leaves the box with Tab.
type_into() {
  click text "$1"
  xdotool key --clearmodifiers ctrl+a BackSpace type --delay 2 "$2"
  xdotool key Tab
}
error_window() { xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1; }
no_error_window() { [ -z "$(error_window)" ]; }
# The middle of a window's client area, as "x y".
centre() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x + int(w / 2), y + int(h / 2) }'
}

icewm >/dev/null 2>&1 &
wm=$!
wait_for wm_is_up || fail "the window manager did not start"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
reader=$!

# The pictures, and an opener that finds nothing to open a document with, as on a system without a browser.
cp "$data/png/basn3p04.png" "$work/small.png"
/usr/bin/convert -size 4000x4000 gradient:navy-gold "BMP3:$work/big.bmp"
mkdir "$work/opener"
printf '#!/bin/sh\nexit 3\n' >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"

env -u QT_QPA_PLATFORM -u XDG_CURRENT_DESKTOP PATH="$work/opener:$PATH" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$program" "$work/small.png" &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1) ||
  fail "the window did not come up"
# Twice the distance between the centre of the window's frame and the centre of the work area that the
# task bar leaves, as "x y".
frame_offset() {
  geometry=$(xwininfo -id "$window")
  left=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left X: *//p')
  top=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left Y: *//p')
  set -- $(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g') \
    $(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  echo $(( (left - $1) * 2 + $1 + width + $2 - $7 - 2 * $5 )) $(( (top - $3) * 2 + $3 + height + $4 - $8 - 2 * $6 ))
}
frame_is_centred() { set -- $(frame_offset) && [ "${1#-}" -le 4 ] && [ "${2#-}" -le 4 ]; }

geometry=$(xwininfo -id "$window")
width=$(echo "$geometry" | sed -n 's/^ *Width: //p')
height=$(echo "$geometry" | sed -n 's/^ *Height: //p')
[ "$width" -eq 368 ] && [ "$height" -eq 272 ] || fail "the client area is ${width}x${height}, not 368x272"
# The window centres itself again once the window manager has framed it.
wait_for frame_is_centred || fail "the frame is not centred on the work area (twice its offset: $(frame_offset))"

# The picture named on the command line is in the source box, as if typed, and the screen reader calls
# each edit box by its label.
wait_for test -n "$(control text 'Source File Name:')" || fail "the screen reader finds no box named 'Source File Name:'"
[ "$(box_text 'Source File Name:')" = "$work/small.png" ] ||
  fail "the source box reads '$(box_text 'Source File Name:')', not the picture given on the command line"
[ "$(box_text 'Dest File Name:')" = "$work/small.bmp" ] ||
  fail "the destination box reads '$(box_text 'Dest File Name:')', not the name derived from the source"
import -window root "$output/window-convert.png"
xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+Tab
sleep 0.5
import -window root "$output/window-about.png"
xdotool key --clearmodifiers ctrl+shift+Tab

# A double click on Start converts once, silently.
click 'push button' 'Start...' 2
wait_for test -f "$work/small.bmp" || fail "a double click on Start did not convert"
sleep 1
no_error_window || fail "a double click on Start converted twice: $(xdotool getwindowname "$(error_window)")"

# Start clicked again while a long search for the optimal format runs, with Delete Source File ticked,
# converts once too: a second run would find the source gone. (The screen reader cannot ask a busy
# window, so the button's place is taken before.)
type_into 'Source File Name:' "$work/big.bmp"
click 'check box' 'Delete Source File'
click 'check box' 'Find Optimal File Format'
start=$(middle 'push button' 'Start...')
xdotool mousemove --sync $start click 1
sleep 1
xdotool click 1
wait_for test ! -f "$work/big.bmp" || fail "the search for the optimal format did not end with the source deleted"
sleep 1
no_error_window || fail "a click during a conversion converted again: $(xdotool getwindowname "$(error_window)")"
[ -f "$work/big.png" ] || [ -f "$work/big.jpg" ] || fail "the search for the optimal format wrote nothing"
click 'check box' 'Delete Source File'
click 'check box' 'Find Optimal File Format'

# Help, when nothing on the system can open the help document, says so in an error box titled "Error"
# over the window.
click 'push button' 'Help'
wait_for test -n "$(error_window)" || fail "Help showed no error when the opener found nothing to open it with"
box=$(error_window)
[ "$(xprop -id "$box" WM_NAME)" = 'WM_NAME(STRING) = "Error"' ] || fail "the error box is titled $(xprop -id "$box" WM_NAME)"
set -- $(centre "$window") $(centre "$box")
[ $(($1 - $3)) -ge -20 ] && [ $(($1 - $3)) -le 20 ] && [ $(($2 - $4)) -ge -40 ] && [ $(($2 - $4)) -le 40 ] ||
  fail "the error box stands at $3,$4, not over the window's middle at $1,$2"
import -window root "$output/window-help-error.png"
xdotool windowactivate --sync "$box" key Return
wait_for no_error_window || fail "the error box did not close"

# A destination name of 250 bytes, a few short of the 255 that a folder entry holds, is written.
long=$(printf '%0246d' 0).bmp
type_into 'Source File Name:' "$work/small.png"
type_into 'Dest File Name:' "$work/$long"
click 'push button' 'Start...'
wait_for test -f "$work/$long" || fail "no file of the 250-byte name was written"
no_error_window || fail "writing the 250-byte name gave an error"

# The intermediate bitmap, picked with Browse in the program folder where it lies, is refused and kept.
folder=$(dirname "$program")
[ -f "$folder/temp~.bmp" ] || fail "no intermediate bitmap was left in the program folder"
cp "$folder/temp~.bmp" "$work/kept.bmp"
click 'push button' 'Browse...'
wait_for test -n "$(xdotool search --onlyvisible --name '^Open$' | head -n 1)" || fail "Browse showed no dialog"
xdotool type --delay 20 'temp~.bmp'
xdotool key Return
wait_for test "$(box_text 'Source File Name:')" = "$folder/temp~.bmp" ||
  fail "Browse did not put the work file into the source box"
type_into 'Dest File Name:' "$work/picked.png"
click 'push button' 'Start...'
wait_for test -n "$(error_window)" || fail "converting the program's own work file was not refused"
import -window root "$output/window-work-file-refused.png"
xdotool windowactivate --sync "$(error_window)" key Return
wait_for no_error_window || fail "the error box did not close"
cmp -s "$folder/temp~.bmp" "$work/kept.bmp" || fail "the intermediate bitmap picked as the source was changed"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
wait_for sh -c "! kill -0 $app 2>/dev/null" || fail "the program did not end when its window was closed"
wait $app || fail "the program ended with status $?"
app=
[ ! -e "$folder/temp~.bmp" ] || fail "closing the window left the intermediate bitmap behind"
echo "screenshot: window-convert.png, window-about.png, window-help-error.png, window-work-file-refused.png in $output"
