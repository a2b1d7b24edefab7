#!/usr/bin/env bash
# Copies of a part and a switch of tools in the real window on a virtual X
# display, with PlaceRepeats, WireRepeats and KeysSwitchTools on: F5 and
# "gnd", two clicks place two grounds (the third hangs), F4 leaves it and
# starts wiring, a wire, and Ctrl-Z while wiring waits for the next wire
# takes that wire back.  The screenshots must show exactly what the same
# input gives on the headless screen, and the saved file must hold the two
# grounds and no new wire.
# Usage: place_repeats_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
empty='Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n'
export PATH="$(dirname "$zandel"):$PATH"
for binding in '^DrawLibItem .* 319$' '^DrawWire .* 318$' '^Undo .* 26$' '^SaveZDLFile .* 19$'; do
  grep -q "$binding" "$(dirname "$zandel")/Zandel.BND" ||
    { echo "the shipped bindings lack $binding"; exit 1; }
done
# The designed screen and questions, with the options of this test on.
classic_config .
printf 'PlaceAtPointer TRUE\nPlaceRepeats TRUE\nWireRepeats TRUE\nKeysSwitchTools TRUE\n' >> Zandel.cfg

# The same input on the headless screen, then saved.
printf "$empty" > gnd.ZDL
printf '%s\n' 'key Space' 'key F5' 'type gnd' 'key Enter' 'click 200 200' 'click 280 200' 'key F4' \
  'click 200 300' 'click 360 300' 'key Tab' 'move 630 470' 'snapshot wired_headless.png' 'key 26' \
  'move 630 470' 'snapshot undone_headless.png' 'key 19' 'key y' > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" gnd.ZDL 2>/dev/null || true
[ -s undone_headless.png ] || { echo "the headless run wrote no snapshot"; exit 1; }
grounds() { grep -c '^L GND ' gnd.ZDL || true; }
wires() { grep -c '^P L 0 ' gnd.ZDL || true; }
if [ "$(grounds)" != 2 ] || [ "$(wires)" != 0 ]; then
  echo "the headless run did not save two grounds and no wire:"; cat gnd.ZDL; exit 1
fi
headless_file=$(cat gnd.ZDL)
printf "$empty" > gnd.ZDL

start_xvfb 731 760
start_window gnd.ZDL
repeat_message='message "Place \"GND\": click  r/R rotate  x/y mirror  Esc ends placing"'

sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key F5; sleep 0.5                   # DrawLibItem: "Library part name:"
xdotool type gnd; xdotool key Return
wait_for 'message "Place \"GND\": click  r/R rotate  x/y mirror  Esc cancel"'
at 200 200; xdotool click 1
wait_for "$repeat_message" 1                # the second ground hangs
at 280 200; xdotool click 1
wait_for "$repeat_message" 2                # and the third
xdotool key F4                              # leaves it: DrawWire
wait_for 'message "Pick Polyline point (Esc ends wiring):"'
at 200 300; xdotool click 1; sleep 0.5
at 360 300; xdotool click 1; sleep 0.5
xdotool key Tab                             # the wire ends, wiring waits
wait_for 'message "Pick Polyline point (Esc ends wiring):"' 2
at 630 470; sleep 1
shoot_window wired_window.png
xdotool key ctrl+z                          # Undo, leaving the wire command
wait_for 'erase "Pick Polyline point (Esc ends wiring):"' 2
at 630 470; sleep 1
shoot_window undone_window.png
if grep -q 'Finish or abort the running command first' trace.txt; then
  echo "a key was refused:"; cat trace.txt; exit 1
fi
same_as_headless place_repeats wired undone
if [ "$(pixels_differing wired_window.png undone_window.png)" = 0 ]; then
  echo "the undone wire is still shown"; exit 1
fi
echo "the window shows two grounds, the wire, and the wire undone"

xdotool key ctrl+s; sleep 0.5               # SaveZDLFile: "Save as ...?"
xdotool key y; sleep 1
if [ "$(cat gnd.ZDL)" != "$headless_file" ]; then
  echo "the saved file is not the headless run's:"; cat gnd.ZDL; exit 1
fi
echo "the saved file holds the two grounds and no wire"
