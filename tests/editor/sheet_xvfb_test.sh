#!/usr/bin/env bash
# A sheet placed, entered and left in the real window on a virtual X
# display with the shipped keys (Alt-H, Alt-E, Alt-L): after each step the
# screenshot must show exactly what the same input gives on the headless
# screen, the entered child titled with its instance path.
# Usage: sheet_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
export PATH="$(dirname "$zandel"):$PATH"
for binding in 'DrawSheet .* 291' 'EnterSheet .* 274' 'LeaveSheet .* 294'; do
  grep -q "^$binding\$" "$(dirname "$zandel")/Zandel.BND" ||
    { echo "no \"$binding\" in the shipped bindings"; exit 1; }
done
# Names on: the window's title shows the drawing and, entered, the path.
printf 'Mouse TRUE\nWindowName TRUE\n' > Zandel.cfg
start_files() {
  printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n' > top.ZDL
  printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nP L 0 2\n1600 1280\n2400 1280\nT 11 1600 1280 0\nIN\nM port\n' > chan.ZDL
}

# The same input on the headless screen.
start_files
{
  printf 'key Space\nkey 291\nclick 250 150\nclick 420 300\ntype chan.ZDL\nkey Enter\ntype ch1\nkey Enter\n'
  printf 'move 630 470\nsnapshot placed-headless.png\n'
  printf 'key 274\nclick 330 220\nkey Space\nmove 630 470\nsnapshot entered-headless.png\n'
  printf 'key 294\nmove 630 470\nsnapshot left-headless.png\n'
} > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" top.ZDL 2>/dev/null || true
for step in placed entered left; do
  [ -s $step-headless.png ] || { echo "the headless run wrote no $step snapshot"; exit 1; }
done
start_files

start_xvfb 611 640
start_window top.ZDL

sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key alt+h; sleep 0.5                # DrawSheet: two corners, file, instance
at 250 150; xdotool click 1; sleep 0.3
at 420 300; xdotool click 1; sleep 0.5
xdotool type --delay 50 chan.ZDL; xdotool key Return; sleep 0.5
xdotool type --delay 50 ch1; xdotool key Return; sleep 0.5
at 630 470; sleep 1
shoot_window placed.png
xdotool key alt+e; sleep 0.5                # EnterSheet, the child's window placed whole
at 330 220; xdotool click 1; sleep 1
at 320 240; xdotool click 3; sleep 0.5
at 630 470; sleep 1
shoot_window entered.png
xdotool key alt+l; sleep 0.5                # LeaveSheet
at 630 470; sleep 1
shoot_window left.png

for step in placed entered left; do
  differing=$(pixels_differing $step.png $step-headless.png)
  if [ "$differing" != 0 ]; then
    echo "after \"$step\" the window differs from the headless screen in $differing pixels:"
    cat trace.txt errors.txt
    cp $step.png /tmp/sheet_$step-window.png; cp $step-headless.png /tmp/sheet_$step-headless.png
    exit 1
  fi
done
if [ "$(pixels_differing placed.png entered.png)" = 0 ]; then
  echo "entering the sheet changed nothing on the screen"; exit 1
fi
if [ "$(pixels_differing placed.png left.png)" != 0 ]; then
  echo "leaving the sheet did not give the parent's window back as it was"
  cp placed.png /tmp/sheet_placed-window.png; cp left.png /tmp/sheet_left-window.png; exit 1
fi
grep -q '^S ' top.ZDL && { echo "the parent was saved without being asked to"; exit 1; }
echo "the sheet was placed, entered and left as on the headless screen"
