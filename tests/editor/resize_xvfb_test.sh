#!/usr/bin/env bash
# A screen that fills the desktop (ScreenSize "auto") follows the window's
# size: on a 1920x1080 virtual display it is 960x520 at factor 2; the window
# made 1600x1000 gives an 800x500 screen whose menu bar is laid out as a
# headless session of that size lays it out.  The resize comes in the
# middle of a wire being entered: the wire goes on, and the new size is
# taken when it is finished.
# Usage: resize_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
source "$(dirname "$0")/xvfb_session.sh"
printf 'Mouse TRUE\nScreenSize "auto"\n' > Zandel.cfg
printf 'Help F1 315\nDrawWire F4 318\n' > Zandel.BND
printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n' > wire.ZDL

# The menu bar of an 800x500 screen, headless.
mkdir headless
(cd headless && printf 'Mouse TRUE\nScreenSize "800x500"\n' > Zandel.cfg && cp ../Zandel.BND . &&
  printf 'move 799 499\nsnapshot bar.png\n' > script.txt &&
  KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" 2>/dev/null || true)
[ -s headless/bar.png ] || { echo "the headless run wrote no snapshot"; exit 1; }
convert headless/bar.png -crop 800x30+0+0 +repage headless-bar.png

start_xvfb 471 500 1920x1080
start_window wire.ZDL
sleep 1
if [ "$WIDTH" != 1920 ] || [ "$HEIGHT" != 1040 ]; then
  echo "the window is ${WIDTH}x${HEIGHT}, not 1920x1040 (960x520 at factor 2)"; exit 1
fi
at 960 520; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key F4; sleep 0.5                   # DrawWire: the first point, then the rubber band
at 400 400; xdotool click 1; sleep 0.5
xdotool windowsize "$wid" 1600 1000; sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
at 800 400; sleep 0.5; xdotool click 1; sleep 0.5
xdotool key Tab; sleep 0.5                  # the wire ends; the next movement takes the new size
at 1598 998; sleep 1
at 1590 990; sleep 1
kill -0 "$zandel_pid" 2>/dev/null || { echo "the program ended:"; cat errors.txt; exit 1; }
if [ "$(grep -c 'Pick Polyline point' trace.txt)" != 2 ]; then
  echo "the wire's entry did not start and end:"; cat trace.txt errors.txt; exit 1
fi
grep -qs '^fatal' trace.txt && { echo "the program failed:"; cat trace.txt errors.txt; exit 1; }
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage window.png
convert window.png -filter point -resize 800x500! -crop 800x30+0+0 +repage window-bar.png
differing=$(pixels_differing window-bar.png headless-bar.png)
if [ "$differing" != 0 ]; then
  echo "the menu bar differs from an 800x500 screen's in $differing pixels"
  cp window.png /tmp/resize_window.png; cp headless/bar.png /tmp/resize_headless.png
  exit 1
fi
echo "the menu bar was laid out again for the window's new size"
