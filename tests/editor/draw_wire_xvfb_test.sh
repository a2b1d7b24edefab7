#!/usr/bin/env bash
# A wire drawn in the real window on a virtual X display: xdotool presses the
# shipped DrawWire key (F4), clicks three points and ends the wire with Tab.
# F2 pressed before the last point is refused, and the wire goes on.  The
# screenshot must show exactly what the same input gives on the headless
# screen; then the shipped SaveZDLFile key (F2) saves, and the file must
# hold the wire: three snapped points, horizontal then vertical.
# Usage: draw_wire_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n' > wire.ZDL
# The shipped Zandel.BND beside the binary binds F4 to DrawWire.
export PATH="$(dirname "$zandel"):$PATH"
grep -q '^DrawWire .* 318$' "$(dirname "$zandel")/Zandel.BND" || { echo "F4 is not DrawWire in the shipped bindings"; exit 1; }

# The configuration of the window below, for the headless run too.
window_config
# The same input on the headless screen; (300, 150) is nearer the
# horizontal through (100, 100), so the wire turns at (300, 100).
printf 'key Space\nkey F4\nclick 100 100\nclick 300 150\nclick 300 300\nkey Tab\nmove 630 470\nsnapshot headless.png\n' \
  > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" wire.ZDL 2>/dev/null || true
[ -s headless.png ] || { echo "the headless run wrote no snapshot"; exit 1; }
printf 'key Space\nmove 630 470\nsnapshot empty.png\n' > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" wire.ZDL 2>/dev/null || true
if compare -metric AE headless.png empty.png null: 2>/dev/null; then
  echo "the headless run drew no wire"; exit 1
fi

start_xvfb 121 150
start_window wire.ZDL

sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key F4; sleep 0.5                   # DrawWire
at 100 100; xdotool click 1; sleep 0.5
at 300 150; xdotool click 1; sleep 0.5
xdotool keydown F2; sleep 0.4               # a save in the middle of the wire: refused,
shoot_window refused.png; sleep 1.6         # and held down, refused again only after the
xdotool keyup F2; sleep 1.5                 # message, not once for each repeat
at 300 300; xdotool click 1; sleep 0.5
xdotool key Tab; sleep 0.5
at 630 470; sleep 1
shoot_window window.png
if [ "$(grep -c 'Pick Polyline point' trace.txt)" != 2 ]; then
  echo "the wire's entry did not start and end:"; cat trace.txt errors.txt; exit 1
fi
differing=$(pixels_differing window.png headless.png)
if [ "$differing" != 0 ]; then
  echo "the window differs from the headless screen in $differing pixels"
  cp window.png /tmp/draw_wire_window.png; cp headless.png /tmp/draw_wire_headless.png
  exit 1
fi
echo "the window shows the wire"
refusals=$(grep -c '^message "Finish or abort the running command first."' trace.txt || true)
if [ "$refusals" -lt 1 ] || [ "$refusals" -gt 3 ] || grep -q '^query "Save as' trace.txt; then
  echo "F2 held in the middle of the wire was refused $refusals times:"; cat trace.txt; exit 1
fi
echo "F2 in the middle of the wire was refused"

xdotool key F2; sleep 0.5                   # SaveZDLFile: "Save as ...?"
xdotool key y; sleep 1
wire=$(awk '/^P /{n = $4; print; next} n > 0 {print; n--}' wire.ZDL | tr -s ' \t' ' ')
read -r _ width layer count <<<"$(head -1 <<<"$wire")"
if [ "$width" != L ] || [ "$layer" != 0 ] || [ "$count" != 3 ]; then
  echo "the saved file holds no wire of three points:"; cat wire.ZDL trace.txt errors.txt; exit 1
fi
read -r x0 y0 <<<"$(sed -n 2p <<<"$wire")"
read -r x1 y1 <<<"$(sed -n 3p <<<"$wire")"
read -r x2 y2 <<<"$(sed -n 4p <<<"$wire")"
if [ "$y1" != "$y0" ] || [ "$x2" != "$x1" ] || [ $((x1 - x0)) != 800 ] || [ $((y2 - y1)) != 800 ] ||
   [ $((x0 % 16)) != 0 ] || [ $((y0 % 16)) != 0 ]; then
  echo "the saved wire is not the one drawn:"; echo "$wire"; exit 1
fi
echo "the saved file holds the wire"
