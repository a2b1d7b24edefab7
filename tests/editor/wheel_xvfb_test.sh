#!/usr/bin/env bash
# The mouse wheel and the pointer in the real window.  A command started
# with the pointer outside the drawing puts the cursor in the window's
# centre, and the pointer with it: a click made without moving the mouse
# lands on the centre's drawing point.  The wheel zooms about the pointer:
# a click at the unmoved pointer after each notch, either way, lands on the
# same drawing point as before the first one; Ctrl with the wheel pans up
# and down.  Ctrl-S, as the shipped bindings have it, saves.
# Usage: wheel_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n' > wheel.ZDL
# Snapped to every drawing unit, so that each pick tells the very point.
printf 'Mouse TRUE\nSnapDistance 1\n' > Zandel.cfg
printf 'DrawConnect C 99\nSaveZDLFile ^S 19\n' > Zandel.BND
grep -q '^SaveZDLFile .* 19$' "$(dirname "$zandel")/Zandel.BND" || { echo "Ctrl-S is not SaveZDLFile in the shipped bindings"; exit 1; }

start_xvfb 211 240
start_window wheel.ZDL
sleep 1
at 320 240; xdotool click 3; sleep 0.5          # the window keeps the whole drawing area
at 3 3; xdotool key c; sleep 0.5                # the cursor goes to the window's centre, the pointer too
xdotool click 1; sleep 0.6
at 201 151; xdotool key c; sleep 0.3; xdotool click 1; sleep 0.6
for button in 4 4 4 5 5 5 5; do                 # 4 away from the user: enlarge; 5 back
  xdotool click "$button"; sleep 0.4
  xdotool key c; sleep 0.3; xdotool click 1; sleep 0.6
done
xdotool keydown ctrl; xdotool click 4; xdotool keyup ctrl; sleep 0.4
xdotool key c; sleep 0.3; xdotool click 1; sleep 0.6
xdotool key ctrl+s; sleep 0.5; xdotool key y; sleep 1

dots=$(awk '/^C /{print $3, $4}' wheel.ZDL)
count=$(grep -c . <<<"$dots" || true)
if [ "$count" != 10 ]; then
  echo "the saved drawing holds $count dots, not 10:"; cat wheel.ZDL trace.txt errors.txt; exit 1
fi
# Saved newest first: the panned one, seven after the notches, the first at
# the pointer, the one at the centre.
centre=$(sed -n 10p <<<"$dots")
if [ "$centre" != "2000 1280" ]; then
  echo "the click after the command landed at ($centre), not at the window's centre (2000 1280):"; echo "$dots"; exit 1
fi
first=$(sed -n 9p <<<"$dots")
for n in 2 3 4 5 6 7 8; do
  if [ "$(sed -n ${n}p <<<"$dots")" != "$first" ]; then
    echo "after a notch of the wheel the point under the pointer moved from ($first):"; echo "$dots"; exit 1
  fi
done
read -r fx fy <<<"$first"; read -r px py <<<"$(sed -n 1p <<<"$dots")"
if [ "$px" != "$fx" ] || [ "$py" -ge "$fy" ]; then
  echo "Ctrl with the wheel did not pan up: ($first) became ($px $py)"; exit 1
fi
echo "the wheel kept ($first) under the pointer; the click after the command landed on the centre"
