#!/usr/bin/env bash
# ModifyDrag and Undo in the real window on a virtual X display: a resistor
# with a wire on each pin is dragged with the mouse; its wires follow, so
# that the net list of the saved drawing is the one before; Ctrl-Z (bound
# here by the test's own bindings file) takes the drag back, and the saved
# drawing holds the records it started with.
# Usage: drag_undo_xvfb_test.sh ZANDEL ZANNET EXAMPLES_DIR
set -euo pipefail
zandel=$1 zannet=$2 examples=$3
source "$(dirname "$0")/xvfb_session.sh"
cp "$examples/parts.lib" .
{ printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\n'; sed -n '/^ZANLAYER /,/^ZANLAYER END/p' "$examples/circuit.ZDL"
  cat <<'DRAWING'
P L 0 2
1400 656
1800 656
P L 0 3
1400 944
1400 1104
1000 1104
L R R1 V V 1290 800 1500 800
1 1400 800 1256 656 1544 944
1 0 0 -1
B parts
DRAWING
} > start.ZDL
cp start.ZDL fix.ZDL
printf 'ModifyDrag G 103\nUndo ^Z 26\nSaveZDLFile S 115\n' > Zandel.BND
export PATH="$(dirname "$zandel"):$PATH"
records() { awk 'body {print} /^ZANLAYER END/ {body = 1}' "$1" | tr -s ' \t' ' ' | sed 's/^ //; s/ $//'; }
netlist() { ZDLLIB=. "$zannet" "$1"; }

start_xvfb 311 340
start_window fix.ZDL

# The window keeps the whole drawing area: drawing point (x, y) is pixel
# (327 + (x - 2000) / 4, 246 + (y - 1280) / 4).
sleep 1
at 320 240; xdotool click 3; sleep 0.5
xdotool key g; sleep 0.5                    # ModifyDrag
at 177 90; xdotool click 1; sleep 0.8       # at the top pin: the wire blinks first,
xdotool click 3; sleep 0.8                  # is passed over, and the resistor
xdotool click 1; sleep 0.8                  # is taken
at 190 120; sleep 0.3
at 203 138; sleep 0.5                       # its origin snaps to (1504, 848)
xdotool click 1; sleep 0.8
xdotool key s; sleep 0.5; xdotool key y; sleep 1
grep -q '^message "Drag to new position"' trace.txt || { echo "no drag:"; cat trace.txt errors.txt; exit 1; }
moved=$(printf 'P L 0 3\n1496 704\n1496 656\n1800 656\nP L 0 3\n1496 992\n1496 1104\n1000 1104\n%s\n%s\n1 0 0 -1\nB parts' \
  'L R R1 V V 1386 848 1596 848' '1 1496 848 1352 704 1640 992')
if [ "$(records fix.ZDL)" != "$moved" ]; then
  echo "the drag did not move the resistor and its wires as expected:"; records fix.ZDL; cat trace.txt; exit 1
fi
if [ "$(netlist fix.ZDL)" != "$(netlist start.ZDL)" ]; then
  echo "the net list changed with the drag:"; netlist start.ZDL; netlist fix.ZDL; records fix.ZDL; exit 1
fi
echo "the dragged resistor keeps its wires"

xdotool key ctrl+z; sleep 1                 # Undo
xdotool key s; sleep 0.5; xdotool key y; sleep 1
if [ "$(records fix.ZDL)" != "$(records start.ZDL)" ]; then
  echo "Ctrl-Z did not take the drag back:"; records fix.ZDL; cat trace.txt errors.txt; exit 1
fi
echo "Ctrl-Z took the drag back"
