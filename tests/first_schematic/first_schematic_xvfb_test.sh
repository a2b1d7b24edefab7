#!/usr/bin/env bash
# The main steps of the README's first schematic in the real SDL2 window on
# a virtual X display, driven by xdotool as a person would: File >
# NewZDLFile, F5 places an NE555, F4 draws a wire from its VCC pin, F2
# saves.  The same input played headless must give the same file, byte for
# byte, and the file must hold the part and the wire where they were put.
# Usage: first_schematic_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/../editor/xvfb_session.sh"
mkdir headless window
# Input written for the designed behaviour: the shipped options that change
# what a key or click does are turned off in both sessions.
classic_config headless
classic_config window
# The shipped Zandel.cfg, Zandel.BND and libraries beside the binary.
export PATH="$(dirname "$zandel"):$PATH"
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy

# The steps as script lines; the window gets the same through xdotool below.
cat > steps.script <<'STEPS'
click 47 15
click 47 62
key Space
key F5
type ne555
key Enter
click 160 207
click 299 270
key n
key n
key F4
click 395 234
click 395 186
click 395 186
key F2
key y
STEPS
(cd headless && KELP_DISPLAY=headless KELP_INPUT=../steps.script "$zandel" 2>/dev/null) || true
[ -s headless/noname.zdl ] || { echo "the headless run saved nothing"; exit 1; }

start_xvfb 151 180
cd window
start_window
if [ "$WIDTH" != 640 ] || [ "$HEIGHT" != 480 ]; then
  echo "the window is ${WIDTH}x${HEIGHT}, not 640x480"; exit 1
fi
click() { at "$1" "$2"; xdotool click 1; sleep 0.5; }
key() { xdotool key "$1"; sleep 0.5; }

sleep 1
click 47 15; click 47 62                    # File > NewZDLFile
wait_for 'message "Select first window corner"'
key space                                   # the whole screen
key F5                                      # DrawLibItem
xdotool type --delay 100 ne555; sleep 0.3
key Return
click 160 207                               # Transform: PlaceIt
wait_for 'message "Place part \"NE555\""'
click 299 270                               # the timer at (1888, 1376)
key n; wait_for 'query "Display chip name?" "No"'
key n; wait_for 'query "Display part name?" "No"'
key F4                                      # DrawWire from the VCC pin up
wait_for 'message "Pick Polyline point:"'
click 395 234; click 395 186; click 395 186
wait_for 'erase "Pick Polyline point:"'
key F2                                      # SaveZDLFile: "Save as ...?"
key y
wait_for 'query "Save as '
sleep 1
if ! cmp -s noname.zdl ../headless/noname.zdl; then
  echo "the window saved another file than the headless run:"
  diff ../headless/noname.zdl noname.zdl || true
  cat trace.txt errors.txt; exit 1
fi
echo "the window saved the same file as the headless run"
# The part where it was put, upright, and the wire from the VCC pin's end.
part=$(awk '$1 == "L" { getline; print $2, $3; getline; print $1, $2, $3, $4 }' noname.zdl | tr '\n' ' ')
wire=$(awk '$1 == "P" { n = $4; next } n > 0 { printf "%s %s ", $1, $2; n-- }' noname.zdl)
if [ "$part" != "1888 1376 1 0 0 -1 " ] || [ "$wire" != "2272 1232 2272 1040 " ]; then
  echo "the file holds part [$part] and wire [$wire]:"; cat noname.zdl; exit 1
fi
echo "the file holds the timer and the wire"
