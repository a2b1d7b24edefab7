#!/usr/bin/env bash
# A part placed in the real window on a virtual X display with PlaceAtPointer
# on: F5, the part's name, then r turns the resistor that hangs on the
# pointer, and a click places it.  The screenshots while it hangs and after
# it is placed must show exactly what the same input gives on the headless
# screen, and the saved part must be the turned one.
# Usage: place_pointer_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
empty='Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n'
export PATH="$(dirname "$zandel"):$PATH"
grep -q '^DrawLibItem .* 319$' "$(dirname "$zandel")/Zandel.BND" ||
  { echo "F5 is not DrawLibItem in the shipped bindings"; exit 1; }
# The designed screen and questions, with the part on the pointer.
classic_config .
echo 'PlaceAtPointer TRUE' >> Zandel.cfg

# The same input on the headless screen, then saved.
printf "$empty" > part.ZDL
printf 'key Space\nkey F5\ntype R\nkey Enter\nkey r\nmove 300 200\nsnapshot hang_headless.png\nclick 300 200\nkey n\nkey n\nmove 630 470\nsnapshot placed_headless.png\nkey 19\nkey y\n' > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" part.ZDL 2>/dev/null || true
[ -s placed_headless.png ] || { echo "the headless run wrote no snapshot"; exit 1; }
# The resistor's three lines, blanks collapsed: its names, its place, its matrix.
part_lines() { awk '/^L R /{f=1} f&&n<3{$1=$1; print; n++}' part.ZDL; }
headless_part=$(part_lines)
if [ "$(printf '%s\n' "$headless_part" | sed -n 3p)" != "0 1 1 0" ]; then
  echo "the headless run saved no turned resistor:"; cat part.ZDL; exit 1
fi
printf "$empty" > part.ZDL

start_xvfb 641 670
start_window part.ZDL

sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key F5; sleep 0.5                   # DrawLibItem: "Library part name:"
xdotool type r; xdotool key Return; sleep 0.5
xdotool key r; sleep 0.3                    # RotateR, on the pointer
at 300 200; sleep 1
shoot_window hang_window.png
at 300 200; xdotool click 1; sleep 0.5
xdotool key n; sleep 0.3; xdotool key n; sleep 0.3
at 630 470; sleep 1
shoot_window placed_window.png
if [ "$(grep -c '^message "Place \\"R\\": click  r/R rotate  x/y mirror  Esc cancel"' trace.txt)" != 1 ]; then
  echo "F5 did not hang the part on the pointer:"; cat trace.txt errors.txt; exit 1
fi
if grep -q '^menu "Transform"' trace.txt; then echo "the Transform menu was shown"; exit 1; fi
same_as_headless place_pointer hang placed
if [ "$(pixels_differing hang_window.png placed_window.png)" = 0 ]; then
  echo "the hanging part looks like the placed one"; exit 1
fi
echo "the window shows the turned part on the pointer and placed"

xdotool key ctrl+s; sleep 0.5               # SaveZDLFile: "Save as ...?"
xdotool key y; sleep 1
window_part=$(part_lines)
if [ "$window_part" != "$headless_part" ]; then
  echo "the saved part is not the headless run's:"; cat part.ZDL; exit 1
fi
echo "the saved file holds the turned resistor"
