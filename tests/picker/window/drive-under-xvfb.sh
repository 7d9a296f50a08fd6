#!/usr/bin/env bash
# Drives the real picker window on a virtual X display: types two comandas with the keyboard,
# takes a picture of the screen, confirms with Return and prints what the picker handed back.
#
#     tests/picker/window/drive-under-xvfb.sh <build folder> [picture]
#
# Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail

build=${1:?the build folder}
picture=${2:-picker-xvfb.png}
display=:98
driver="$build/tests/picker/window/dc_picker_window_driver"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
driven=
trap 'kill $driven "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

output=$(mktemp)
QT_QPA_PLATFORM=xcb "$driver" >"$output" &
driven=$!

# A notice in place of the picker (no database, say) would leave nothing to find.
window=$(timeout 20 xdotool search --sync --name '^Selecionar Comanda$' | head -n 1)
xdotool windowfocus --sync "$window"
xdotool type --delay 80 13
xdotool key Return
xdotool type --delay 80 21
xdotool key Return
xdotool type --delay 80 9
sleep 0.5
import -window root "$picture"
xdotool key BackSpace Return
wait "$driven"
driven=
cat "$output"
rm -f "$output"
echo "picture: $picture"
