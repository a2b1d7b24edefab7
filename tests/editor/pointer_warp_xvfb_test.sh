#!/usr/bin/env bash
# The window opens at the largest whole factor that fits the desktop, and
# the pointer follows the editor's cursor in it: a wire drawn
# with the shipped DrawWire key (F4) ends with the cursor put back where the
# command began, away from the pointer.  The next wire begins with a click
# after the mouse was nudged by two pixels: it must begin beside the cursor
# the user sees (where the first wire began), not beside the place where
# the pointer was left at the end of the first wire.  Then, without a sound
# device, many beeps give one line on standard error.
# Usage: pointer_warp_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n' > warp.ZDL
export PATH="$(dirname "$zandel"):$PATH"
grep -q '^DrawWire .* 318$' "$(dirname "$zandel")/Zandel.BND" || { echo "F4 is not DrawWire in the shipped bindings"; exit 1; }

# A 1280x1024 desktop: the window opens at twice the screen's size, the
# largest whole factor that fits, and the pointer is warped through it.
start_xvfb 181 210 1280x1024
start_window warp.ZDL
sleep 1
if [ "$WIDTH" != 1280 ] || [ "$HEIGHT" != 960 ]; then
  echo "the window opened at ${WIDTH}x${HEIGHT}, not at twice the screen's 640x480"; exit 1
fi
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
at 100 100; xdotool key F4; sleep 0.5       # DrawWire from (100, 100)
xdotool click 1; sleep 0.5
at 300 100; xdotool click 1; sleep 0.5
xdotool click 1; sleep 0.8                  # the same point again ends it: the cursor goes back
xdotool key F4; sleep 0.5
xdotool mousemove_relative 2 0; sleep 0.5   # the hand moves a little, then clicks
xdotool click 1; sleep 0.5
xdotool mousemove_relative 0 200; sleep 0.5
xdotool click 1; sleep 0.5
xdotool click 1; sleep 0.8
xdotool key F2; sleep 0.5; xdotool key y; sleep 1

wires=$(awk '/^P /{n = $4; print "W"; next} n > 0 {print $1, $2; n--}' warp.ZDL)
if [ "$(grep -c '^W' <<<"$wires")" != 2 ]; then
  echo "the saved drawing does not hold two wires:"; cat warp.ZDL trace.txt errors.txt; exit 1
fi
# Objects are saved newest first: the second wire, then the first.
read -r second_x second_y <<<"$(sed -n 2p <<<"$wires")"
read -r first_x first_y <<<"$(sed -n 5p <<<"$wires")"
dx=$((second_x - first_x)); dy=$((second_y - first_y))
if [ "${dx#-}" -gt 16 ] || [ "${dy#-}" -gt 16 ]; then
  echo "the second wire began at ($second_x, $second_y), not beside the cursor at ($first_x, $first_y):"
  echo "$wires"; exit 1
fi
echo "the second wire began where the cursor was, ($second_x, $second_y)"

# Without a sound device the beeps are silent, and one line says so, however
# many beeps there are (three refusals of F2 in a wire beep six times).
kill "$zandel_pid" 2>/dev/null || true; wait "$zandel_pid" 2>/dev/null || true; zandel_pid=""
printf 'key Space\nkey F4\nclick 300 300\nkey F2\nkey F2\nkey F2\nkey Space\nkey Space\n' > beeps.txt
SDL_AUDIODRIVER=no-such-driver KELP_DISPLAY=window KELP_INPUT=beeps.txt KELP_TRACE=beeps-trace.txt \
  timeout 60 "$zandel" warp.ZDL 2>beeps-errors.txt || true
if [ "$(grep -c '^beep' beeps-trace.txt || true)" -lt 6 ] || [ "$(grep -c 'sound' beeps-errors.txt || true)" != 1 ] ||
   ! grep -q '^No sound device (.*): beeps are silent\.$' beeps-errors.txt; then
  echo "the beeps without a sound device were not reported in one line:"; cat beeps-trace.txt beeps-errors.txt; exit 1
fi
echo "without a sound device: one line, silent beeps"
