#!/usr/bin/env bash
# A no-connect mark placed in the real window on a virtual X display with
# the shipped key (Alt-Q): the screenshot must show exactly what the same
# input gives on the headless screen, and the file saved with the shipped
# Ctrl-S must hold the same mark line as the headless run's.
# Usage: no_connect_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
empty='Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n'
export PATH="$(dirname "$zandel"):$PATH"
grep -q '^DrawNoConnect .* 272$' "$(dirname "$zandel")/Zandel.BND" ||
  { echo "Alt-Q is not DrawNoConnect in the shipped bindings"; exit 1; }

# The same input on the headless screen, then saved.
printf "$empty" > mark.ZDL
printf 'key Space\nkey 272\nclick 300 200\nmove 630 470\nsnapshot headless.png\nkey 19\nkey y\n' > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" mark.ZDL 2>/dev/null || true
[ -s headless.png ] || { echo "the headless run wrote no snapshot"; exit 1; }
headless_mark=$(grep '^N ' mark.ZDL | tr -s ' \t' ' ' || true)
[ -n "$headless_mark" ] || { echo "the headless run saved no mark:"; cat mark.ZDL; exit 1; }
printf "$empty" > mark.ZDL
printf 'key Space\nmove 630 470\nsnapshot empty.png\n' > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" mark.ZDL 2>/dev/null || true

start_xvfb 411 440
start_window mark.ZDL

sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key alt+q; sleep 0.5                # DrawNoConnect
at 300 200; xdotool click 1; sleep 0.5
at 630 470; sleep 1
shoot_window window.png
if [ "$(grep -c '^message "Pick No-Connect point:"' trace.txt)" != 1 ]; then
  echo "Alt-Q did not start the mark's pick:"; cat trace.txt errors.txt; exit 1
fi
differing=$(pixels_differing window.png headless.png)
if [ "$differing" != 0 ]; then
  echo "the window differs from the headless screen in $differing pixels"
  cp window.png /tmp/no_connect_window.png; cp headless.png /tmp/no_connect_headless.png
  exit 1
fi
if [ "$(pixels_differing window.png empty.png)" = 0 ]; then
  echo "the window shows no mark"; cp window.png /tmp/no_connect_window.png; exit 1
fi
echo "the window shows the mark"

xdotool key ctrl+s; sleep 0.5               # SaveZDLFile: "Save as ...?"
xdotool key y; sleep 1
window_mark=$(grep '^N ' mark.ZDL | tr -s ' \t' ' ' || true)
if [ "$window_mark" != "$headless_mark" ]; then
  echo "the saved mark \"$window_mark\" is not the headless run's \"$headless_mark\":"; cat mark.ZDL; exit 1
fi
echo "the saved file holds the mark: $window_mark"
