#!/bin/sh
# Starts the real program under a virtual X server with a window manager and a screen reader's bus,
# drives it as a user does (screenshot-session.sh), and keeps a screenshot of each page and of two error
# boxes, Help's and that of a work file picked as the source, in OUTPUT_FOLDER for a person to look at.
# usage: screenshot.sh PROGRAM OUTPUT_FOLDER TEST_DATA_FOLDER
set -eu
[ $# -eq 3 ] || { echo "usage: screenshot.sh PROGRAM OUTPUT_FOLDER TEST_DATA_FOLDER" >&2; exit 2; }
for tool in xvfb-run icewm xdotool xwininfo xprop import dbus-run-session /usr/bin/convert \
  /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (scripts/install-dependencies)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' ||
  { echo "screenshot.sh: the screen reader's Python library is missing (scripts/install-dependencies)" >&2; exit 1; }
mkdir -p "$2"
exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" dbus-run-session -- \
  sh "$(dirname "$0")/screenshot-session.sh" "$1" "$2" "$3"
