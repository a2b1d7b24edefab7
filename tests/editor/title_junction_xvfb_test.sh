#!/usr/bin/env bash
# The real window on a virtual X display with the shipped options: its title
# names the drawing and marks it modified after a wire is drawn; the wire,
# ended on another wire's middle, gets its junction dot; the shipped
# SaveZDLFile key (F2) saves at once, and the mark goes.
# Usage: title_junction_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
export PATH="$(dirname "$zandel"):$PATH"
# The shipped configuration, on the 640x480 screen the positions below are of.
grep -v '^ScreenSize ' "$(dirname "$zandel")/Zandel.cfg" > Zandel.cfg
grep -q '^AutoJunctions TRUE' Zandel.cfg && grep -q '^SaveWithoutAsking TRUE' Zandel.cfg &&
  grep -q '^WireEndsOnPin TRUE' Zandel.cfg ||
  { echo "the shipped Zandel.cfg does not turn the options on"; exit 1; }
printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nP L 0 2\n1600 1280\n2400 1280\n' > tee.ZDL

start_xvfb 441 470
start_window tee.ZDL
sleep 1
title() { xdotool getwindowname "$wid"; }
expect_title() {
  local got
  got=$(title)
  [ "$got" = "$1" ] || { echo "the title is \"$got\", not \"$1\""; cat trace.txt errors.txt; exit 1; }
}
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area: (2000, 1280) is (327, 246)
expect_title "tee.ZDL - Zandel"
xdotool key F4; sleep 0.5                   # DrawWire from below onto the middle of the wire
at 327 366; xdotool click 1; sleep 0.5
at 327 246; xdotool click 1; sleep 1      # on a wire: the shipped WireEndsOnPin ends it
expect_title "*tee.ZDL - Zandel"
echo "the title marks the drawing modified"
xdotool key Escape; sleep 0.5               # the shipped WireRepeats: wiring goes on until Esc
xdotool key F2; sleep 1                     # SaveZDLFile: no question
if grep -q '^query "Save as' trace.txt; then echo "the save asked:"; cat trace.txt; exit 1; fi
expect_title "tee.ZDL - Zandel"
echo "the save asked nothing and the mark went"
dots=$(tr -s ' \t' ' ' < tee.ZDL | grep -c '^C 0 2000 1280$' || true)
wires=$(grep -c '^P ' tee.ZDL || true)
if [ "$dots" != 1 ] || [ "$wires" != 2 ]; then
  echo "the saved file holds $wires wires and $dots dots at the tee:"; cat tee.ZDL; exit 1
fi
echo "the wire ended on the other's middle got its dot"
