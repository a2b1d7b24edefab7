#!/usr/bin/env bash
# The window opens at the largest whole factor that fits the desktop, and
# the pointer follows the editor's cursor in it.  Two wires, the second
# begun with a click after the first ended (with the shipped DrawWire key,
# F4), with CursorStays off and on:
#  - off, the first wire's end puts the cursor back where the command
#    began and warps the pointer there; a click after the mouse was nudged
#    by two pixels begins the second wire beside that cursor, and a click
#    after the mouse was moved back exactly onto the first wire's end begins
#    it there, where the pointer is, not where the program last put it;
#  - on, the cursor and the pointer stay at the first wire's end, and both
#    clicks begin the second wire there.
# Then, without a sound device, many beeps give one line on standard error.
# Usage: pointer_warp_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
export PATH="$(dirname "$zandel"):$PATH"
grep -q '^DrawWire .* 318$' "$(dirname "$zandel")/Zandel.BND" || { echo "F4 is not DrawWire in the shipped bindings"; exit 1; }

# A 1280x1024 desktop: the window opens at twice the screen's size, the
# largest whole factor that fits, and the pointer is warped through it.
start_xvfb 181 210 1280x1024

# wires STAYS HAND: the two wires with CursorStays STAYS, the hand before
# the second wire's first click "nudge"d or moved "back" onto the first
# wire's end; prints the first wire's start and end and the second's start,
# in drawing units, and checks where the pointer was left.
wires() {
  local stays=$1 hand=$2
  printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n' > warp.ZDL
  { grep -Ev '^(ScreenSize|SaveWithoutAsking|AutoJunctions|WireBends|WireRepeats|PlaceRepeats|KeysSwitchTools|CursorStays) ' "$(dirname "$zandel")/Zandel.cfg"
    echo "CursorStays $stays"; } > Zandel.cfg
  start_window warp.ZDL
  sleep 1
  if [ "$WIDTH" != 1280 ] || [ "$HEIGHT" != 960 ]; then
    echo "the window opened at ${WIDTH}x${HEIGHT}, not at twice the screen's 640x480" >&2; exit 1
  fi
  at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
  at 100 100; xdotool key F4; sleep 0.5       # DrawWire from (100, 100)
  xdotool click 1; sleep 0.5
  at 300 100; xdotool click 1; sleep 0.5
  xdotool click 1; sleep 0.8                  # the same point again ends it
  # Off, the pointer was warped back to the wire's start; on, it was not moved.
  local px py
  read -r px py <<<"$(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  local want_x=$((X + 300)) want_y=$((Y + 100))
  [ "$stays" = FALSE ] && want_x=$((X + 100)) want_y=$((Y + 100))
  # Within a grid step (eight window pixels) of it: a warp goes to the snapped point.
  if [ $((px - want_x)) -gt 8 ] || [ $((want_x - px)) -gt 8 ] || [ $((py - want_y)) -gt 8 ] || [ $((want_y - py)) -gt 8 ]; then
    echo "CursorStays $stays: the pointer is at ($((px - X)), $((py - Y))) of the window, not near ($((want_x - X)), $((want_y - Y)))" >&2
    exit 1
  fi
  xdotool key F4; sleep 0.5
  if [ "$hand" = nudge ]; then
    xdotool mousemove_relative 2 0; sleep 0.5   # the hand moves a little, then clicks
  else
    xdotool mousemove_relative 0 40; sleep 0.3  # away, then back onto the first wire's end
    at 300 100; sleep 0.2
  fi
  xdotool click 1; sleep 0.5
  xdotool mousemove_relative 0 200; sleep 0.5
  xdotool click 1; sleep 0.5
  xdotool click 1; sleep 0.8
  xdotool key F2; sleep 0.5; xdotool key y; sleep 1
  kill "$zandel_pid" 2>/dev/null || true; wait "$zandel_pid" 2>/dev/null || true; zandel_pid=""

  local points
  points=$(awk '/^P /{n = $4; print "W"; next} n > 0 {print $1, $2; n--}' warp.ZDL)
  if [ "$(grep -c '^W' <<<"$points")" != 2 ]; then
    echo "CursorStays $stays, $hand: the saved drawing does not hold two wires:" >&2; cat warp.ZDL trace.txt errors.txt >&2; exit 1
  fi
  # Objects are saved newest first: the second wire, then the first.
  echo "$(sed -n 5p <<<"$points") $(sed -n 6p <<<"$points") $(sed -n 2p <<<"$points")"
}

# near AX AY BX BY: the two points lie within a grid step of each other.
near() { local dx=$(($3 - $1)) dy=$(($4 - $2)); [ "${dx#-}" -le 16 ] && [ "${dy#-}" -le 16 ]; }

for stays in FALSE TRUE; do
  for hand in nudge back; do
    found=$(wires "$stays" "$hand")
    read -r start_x start_y end_x end_y second_x second_y <<<"$found"
    want="the first wire's end ($end_x, $end_y)"
    want_x=$end_x want_y=$end_y
    if [ "$stays" = FALSE ] && [ "$hand" = nudge ]; then
      want="the cursor at the first wire's start ($start_x, $start_y)"
      want_x=$start_x want_y=$start_y
    fi
    if ! near "$second_x" "$second_y" "$want_x" "$want_y"; then
      echo "CursorStays $stays, $hand: the second wire began at ($second_x, $second_y), not beside $want"; exit 1
    fi
    echo "CursorStays $stays, $hand: the second wire began beside $want"
  done
done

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
