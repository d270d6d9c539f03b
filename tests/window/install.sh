#!/bin/sh
# Installs the build into a staging folder and checks the layout: the programs, the codec library and
# the help document in a folder of their own, links to the programs in bin that find the library, the
# desktop entry, icons, AppStream description, manual pages and bash completion, each file in the install manifest;
# then converts a bitmap with the installed converter through its link. A second install under a
# prefix with blanks and quotes checks the desktop entry's quoting.
# usage: install.sh BUILD_FOLDER
set -eu
[ $# -eq 1 ] || { echo "usage: install.sh BUILD_FOLDER" >&2; exit 2; }
for tool in desktop-file-validate appstreamcli ldd; do
  command -v "$tool" >/dev/null || { echo "install.sh: $tool is missing (scripts/install-dependencies)" >&2; exit 1; }
done
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() {
  echo "install: $*" >&2
  exit 1
}
# The width and height a PNG file declares, as "WxH".
png_size() {
  od -An -j16 -N8 -tu1 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

DESTDIR=$stage/plain cmake --install "$build" --prefix /usr >/dev/null
root=$stage/plain/usr
for file in pixadoro pixadoro-convert libpxcodec.so readme.html; do
  [ -f "$root/lib/pixadoro/$file" ] || fail "lib/pixadoro/$file is missing"
done
for program in pixadoro pixadoro-convert; do
  [ -L "$root/bin/$program" ] || fail "bin/$program is not a link"
  [ "$(readlink -f "$root/bin/$program")" = "$(readlink -f "$root/lib/pixadoro/$program")" ] ||
    fail "bin/$program does not lead to lib/pixadoro/$program"
  ! ldd "$root/bin/$program" | grep 'not found' || fail "bin/$program does not find its libraries"
done

entry=$root/share/applications/org.example.pixadoro.desktop
[ -f "$entry" ] || fail "the desktop entry is missing"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=/usr/bin/pixadoro %f' "$entry" || fail "the desktop entry does not start /usr/bin/pixadoro with a file"
grep -qx 'MimeType=image/bmp;image/jpeg;image/png;image/wmf;image/x-wmf;' "$entry" ||
  fail "the desktop entry does not offer the program for the kinds it reads"
grep -qx 'Icon=pixadoro' "$entry" || fail "the desktop entry names no icon"
for size in 16 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x$size/apps/pixadoro.png
  [ -f "$icon" ] || fail "the $size-pixel icon is missing"
  [ "$(png_size "$icon")" = "${size}x$size" ] || fail "the $size-pixel icon is $(png_size "$icon")"
done
[ -f "$root/share/icons/hicolor/scalable/apps/pixadoro.svg" ] || fail "the scalable icon is missing"
appstreamcli validate --no-net "$root/share/metainfo/org.example.pixadoro.metainfo.xml" >/dev/null ||
  fail "the AppStream description is not valid"
for page in pixadoro pixadoro-convert; do
  [ -f "$root/share/man/man1/$page.1" ] || fail "the manual page of $page is missing"
done

[ -f "$root/share/bash-completion/completions/pixadoro-convert" ] || fail "the bash completion is missing"

listed=$(sed "s|^|$stage/plain|" "$build/install_manifest.txt" | sort)
found=$(find "$stage/plain" ! -type d | sort)
[ "$listed" = "$found" ] || fail "the install manifest does not list exactly what was installed:
$(printf '%s\n' "$listed" >"$stage/listed"; printf '%s\n' "$found" | diff "$stage/listed" - || true)"

# A bitmap converts into a bitmap without any codec, so this runs whatever state the codecs are in.
cp "$(dirname "$0")/../data/cli/tiny.bmp" "$stage/source.bmp"
"$root/bin/pixadoro-convert" "$stage/source.bmp" "$stage/copy.bmp" || fail "the installed converter does not run"
cmp -s "$stage/source.bmp" "$stage/copy.bmp" || fail "the installed converter did not copy the bitmap"

prefix='/opt/My "Pictures" $HOME'
DESTDIR=$stage/quoted cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$stage/quoted$prefix/share/applications/org.example.pixadoro.desktop"
desktop-file-validate "$entry" || fail "the desktop entry under '$prefix' is not valid"
grep -qxF 'Exec="/opt/My \\"Pictures\\" \\$HOME/bin/pixadoro" %f' "$entry" ||
  fail "the desktop entry does not quote the program's name under '$prefix': $(grep Exec "$entry")"
echo "install: layout and installed converter are fine"
