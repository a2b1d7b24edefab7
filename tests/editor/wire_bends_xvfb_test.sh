#!/usr/bin/env bash
# Wires in the real window on a virtual X display with the shipped options:
# F4, then two clicks make an L that ends on a resistor's pin end; a second
# L follows without F4 (the wire command stays on) and Tab ends it; Esc
# leaves the wire command.  The window must show what the same input gives
# on the headless screen, and the file saved by F2 must hold both wires.
# Usage: wire_bends_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
export PATH="$(dirname "$zandel"):$PATH"
# The shipped configuration, on the 640x480 screen the positions below are of.
grep -v '^ScreenSize ' "$(dirname "$zandel")/Zandel.cfg" > Zandel.cfg
for option in WireBends WireRepeats WireEndsOnPin SaveWithoutAsking; do
  grep -q "^$option TRUE" Zandel.cfg || { echo "the shipped Zandel.cfg does not turn $option on"; exit 1; }
done
# A resistor standing upright at (2400, 800): its pin ends are (2400, 656)
# and (2400, 944).  Drawing point (2000, 1280) is pixel (327, 246), four
# units a pixel.
printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\nL R R1 V V 2290 800 2500 800\n1 2400 800 2256 656 2544 944\n1 0 0 -1\nB parts\n' > l.ZDL

# The same input on the headless screen, in a directory of its own.
mkdir headless
cp l.ZDL Zandel.cfg headless/
printf '%s\n' 'key Space' 'key F4' 'click 527 202' 'click 427 162' 'click 427 326' 'click 527 426' 'key Tab' \
  'key Esc' 'move 630 470' 'snapshot headless.png' > headless/script.txt
(cd headless && KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" l.ZDL 2>/dev/null || true)
[ -s headless/headless.png ] || { echo "the headless run wrote no snapshot"; exit 1; }

start_xvfb 701 730
start_window l.ZDL
sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key F4; sleep 0.5                   # DrawWire
at 527 202; xdotool click 1; sleep 0.5      # (2800, 1104)
at 427 162; xdotool click 1; sleep 0.8      # the pin end (2400, 944): an L, turning at (2400, 1104), ends there
at 427 326; xdotool click 1; sleep 0.5      # no F4: the next wire starts at (2400, 1600)
at 527 426; xdotool click 1; sleep 0.5      # an L to (2800, 2000)
xdotool key Tab; sleep 0.5                  # ends the second wire
xdotool key Escape; sleep 0.5               # leaves the wire command
at 630 470; sleep 1
shoot_window window.png
differing=$(pixels_differing window.png headless/headless.png)
if [ "$differing" != 0 ]; then
  echo "the window differs from the headless screen in $differing pixels"
  cp window.png /tmp/wire_bends_window.png; cp headless/headless.png /tmp/wire_bends_headless.png
  cat trace.txt errors.txt; exit 1
fi
echo "the window shows the two wires as the headless screen does"
xdotool key F2; sleep 1                     # SaveZDLFile: the drawing's own name, no question
records=$(tr -s ' \t' ' ' < l.ZDL | sed 's/^ //; s/ $//')
first=$'P L 0 3\n2800 1104\n2400 1104\n2400 944'
second=$'P L 0 3\n2400 1600\n2800 1600\n2800 2000'
if [[ "$records" != *"$first"* ]] || [[ "$records" != *"$second"* ]] || [ "$(grep -c '^P ' l.ZDL)" != 2 ]; then
  echo "the saved file does not hold the two wires:"; cat l.ZDL trace.txt errors.txt; exit 1
fi
echo "the saved file holds both wires, each an L"
