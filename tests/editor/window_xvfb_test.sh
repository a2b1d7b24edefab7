#!/usr/bin/env bash
# The real window on a virtual X display: the editor starts on the example
# drawing, xdotool clicks "Display" and then "ZoomOut", clicks "Display"
# again and presses Enter, which chooses the entry the menu opened on
# (ZoomOut), and the screenshot must show exactly what the same script gives
# on the headless screen and played in the window: the drawing enlarged
# twice in both steps.  Then, with the drawing changed, closing the window
# asks as ExitZandel does, keeps the editor running when the answers are no,
# and saves and ends it with status 0 when they are yes (with CLOSE_WINDOW,
# a program that closes it as a window manager does; "none" leaves this out).
# Usage: window_xvfb_test.sh ZANDEL EXAMPLES_DIR GOLDEN_DIR [CLOSE_WINDOW]
set -euo pipefail
zandel=$1 examples=$2 golden=$3 close_window=${4:-none}
source "$(dirname "$0")/xvfb_session.sh"
cp "$examples/circuit.ZDL" "$examples/parts.lib" "$examples/logic.lib" .
export PATH="$(dirname "$zandel"):$PATH"

# The headless screen after the same clicks and key, cursor parked at (630, 470).
printf 'key Space\nclick 230 15\nclick 230 50\nclick 230 15\nkey Enter\nmove 630 470\nsnapshot headless.png\n' \
  > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt KELP_TRACE=headless_trace.txt "$zandel" circuit.ZDL 2>/dev/null || true
[ -s headless.png ] || { echo "the headless run wrote no snapshot"; exit 1; }
if compare -metric AE headless.png "$golden/start_one_file.png" null: 2>/dev/null; then
  echo "ZoomOut did not change the headless screen"; exit 1
fi
zooms() { grep -c '^menu "ZoomOut' "$1" || true; }
[ "$(zooms headless_trace.txt)" = 2 ] || { echo "headless, Enter did not choose ZoomOut:"; cat headless_trace.txt; exit 1; }

start_xvfb 91 120
start_window circuit.ZDL

sleep 1
at 320 240; xdotool click 3; sleep 0.5           # keep the whole drawing area
at 230 15; xdotool click 1; sleep 1              # "Display"
at 230 50; xdotool click 1; sleep 1              # "ZoomOut"
at 230 15; xdotool click 1; sleep 1              # "Display", opened on "ZoomOut"
xdotool key Return; sleep 1                      # chooses it
at 630 470; sleep 1
shoot_window window.png
if [ "$(zooms trace.txt)" != 2 ]; then
  echo "the menu did not run twice with ZoomOut:"; cat trace.txt errors.txt; exit 1
fi
differing=$(pixels_differing window.png headless.png)
if [ "$differing" != 0 ]; then
  echo "the window differs from the headless screen in $differing pixels"
  cp window.png headless.png /tmp/ 2>/dev/null || true
  exit 1
fi
echo "the window shows the enlarged drawing"

# The same script played in the window gives the same screen.
mv headless.png headless_reference.png
KELP_DISPLAY=window KELP_INPUT=script.txt KELP_TRACE=window_script_trace.txt "$zandel" circuit.ZDL \
  2>/dev/null || true
[ "$(zooms window_script_trace.txt)" = 2 ] || { echo "the script in the window did not zoom twice"; exit 1; }
differing=$(pixels_differing headless.png headless_reference.png)
[ "$differing" = 0 ] || { echo "the script's snapshot in the window differs in $differing pixels"; exit 1; }
echo "the script plays in the window as it does headless"

if [ "$close_window" != none ]; then
  # Closing the window asks as ExitZandel does.  First with a drawing that
  # has been changed (ClearAll): nothing is saved and nothing ends while
  # both questions are answered no.
  key() { xdotool key --window "$wid" "$1"; sleep 0.7; }
  at 47 15; xdotool click 1; sleep 1              # "File"
  at 60 146; xdotool click 1; sleep 1             # "ClearAll"
  at 320 240; xdotool click 1; sleep 1            # the drawing's window
  key y                                           # "Clear old data?"
  "$close_window" "$wid"; sleep 1
  key n                                           # "Not all files are saved, save first?"
  key n                                           # "Exit ZANDEL"
  kill -0 "$zandel_pid" 2>/dev/null || { echo "the editor ended although exit was answered no:"; cat trace.txt errors.txt; exit 1; }
  cmp -s circuit.ZDL "$examples/circuit.ZDL" || { echo "the drawing was saved although saving was answered no"; exit 1; }
  # Then saved and ended.
  "$close_window" "$wid"; sleep 1
  key y                                           # save first
  key y                                           # "Save as ...?"
  key y                                           # "Exit ZANDEL"
  status=0
  timeout 20 tail --pid="$zandel_pid" -f /dev/null || { echo "closing the window did not end the editor:"; cat trace.txt; exit 1; }
  wait "$zandel_pid" || status=$?
  zandel_pid=""
  [ "$status" = 0 ] || { echo "closing the window ended the editor with status $status:"; cat errors.txt; exit 1; }
  expected='query "Clear old data?" "Yes"
query "Not all files are saved, save first?" "No"
query "Exit ZANDEL" "No"
query "Not all files are saved, save first?" "Yes"
query "Save as \"'"$work"'/circuit.ZDL\"?" "Yes"
query "Exit ZANDEL" "Yes"'
  actual=$(grep '^query' trace.txt)
  [ "$actual" = "$expected" ] || { echo "unexpected questions:"; echo "$actual"; exit 1; }
  [ -s circuit.bak ] && ! grep -q '^L ' circuit.ZDL || { echo "the cleared drawing was not saved"; exit 1; }
  echo "closing the window asked first, saved the drawing and ended the editor with status 0"
fi

# ShellToDos closes the window for the command processor and opens it again
# showing what it showed (a script drives it; the snapshots are the screen).
printf '#!/bin/sh\necho "$#" > shell_ran.txt\n' > shell.sh
chmod +x shell.sh
printf 'ShellToDos SH 349\nExitZandel Q 350\nRedrawAll R 352\n' > Zandel.BND
printf 'key Space\nkey 352\nmove 630 470\nsnapshot before_shell.png\nkey 349\nmove 630 470\nsnapshot after_shell.png\nkey 350\nkey y\n' > shell_script.txt
status=0
COMSPEC="$work/shell.sh" KELP_DISPLAY=window KELP_INPUT=shell_script.txt timeout 60 "$zandel" circuit.ZDL 2>errors.txt || status=$?
[ "$status" = 0 ] || { echo "the session with the shell ended with status $status:"; cat errors.txt; exit 1; }
[ "$(cat shell_ran.txt 2>/dev/null)" = 0 ] || { echo "the command processor did not run without arguments"; exit 1; }
cmp -s before_shell.png after_shell.png || { echo "the screen after the shell differs from the screen before it"; exit 1; }
echo "the window came back after the shell as it was"
