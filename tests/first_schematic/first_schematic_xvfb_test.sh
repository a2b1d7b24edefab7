#!/usr/bin/env bash
# The main steps of the README's first schematic in the real SDL2 window on
# a virtual X display, driven by xdotool as a person would: File >
# NewZDLFile, F5 places an NE555, F4 draws a wire from its VCC pin, F2
# saves.  The same input played headless must give the same file, byte for
# byte, and the file must hold the part and the wire where they were put.
# Usage: first_schematic_xvfb_test.sh ZANDEL
set -euo pipefail
zandel=$1
skip=77
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit $skip; }
done

work=$(mktemp -d)
xvfb_pid="" zandel_pid=""
cleanup() {
  [ -n "$zandel_pid" ] && kill "$zandel_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir headless window
# The shipped Zandel.cfg, Zandel.BND and libraries beside the binary.
export PATH="$(dirname "$zandel"):$PATH"
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy

# The steps as script lines; the window gets the same through xdotool below.
cat > steps.script <<'STEPS'
click 47 15
click 47 62
key Space
key F5
type ne555
key Enter
click 160 207
click 299 270
key n
key n
key F4
click 395 234
click 395 186
click 395 186
key F2
key y
STEPS
(cd headless && KELP_DISPLAY=headless KELP_INPUT=../steps.script "$zandel" 2>/dev/null) || true
[ -s headless/noname.zdl ] || { echo "the headless run saved nothing"; exit 1; }

display=""
for n in $(seq 151 180); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display

unset KELP_INPUT
cd window
KELP_DISPLAY=window KELP_TRACE=trace.txt "$zandel" 2>errors.txt &
zandel_pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zandel$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
if [ "$WIDTH" != 640 ] || [ "$HEIGHT" != 480 ]; then
  echo "the window is ${WIDTH}x${HEIGHT}, not 640x480"; exit 1
fi
at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.3; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.5; }
key() { xdotool key "$1"; sleep 0.5; }
# Waits (up to 30 s on a busy machine) until the trace holds COUNT lines
# with TEXT, that is until the editor shows what the next input answers.
wait_for() {
  local text=$1 count=${2:-1}
  for _ in $(seq 300); do
    local seen
    seen=$(grep -cF -- "$text" trace.txt 2>/dev/null || true)
    [ "${seen:-0}" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "the editor did not show $text:"; cat trace.txt errors.txt; exit 1
}

sleep 1
click 47 15; click 47 62                    # File > NewZDLFile
wait_for 'message "Select first window corner"'
key space                                   # the whole screen
key F5                                      # DrawLibItem
xdotool type --delay 100 ne555; sleep 0.3
key Return
click 160 207                               # Transform: PlaceIt
wait_for 'message "Place part \"NE555\""'
click 299 270                               # the timer at (1888, 1376)
key n; wait_for 'query "Display chip name?" "No"'
key n; wait_for 'query "Display part name?" "No"'
key F4                                      # DrawWire from the VCC pin up
wait_for 'message "Pick Polyline point:"'
click 395 234; click 395 186; click 395 186
wait_for 'erase "Pick Polyline point:"'
key F2                                      # SaveZDLFile: "Save as ...?"
key y
wait_for 'query "Save as '
sleep 1
if ! cmp -s noname.zdl ../headless/noname.zdl; then
  echo "the window saved another file than the headless run:"
  diff ../headless/noname.zdl noname.zdl || true
  cat trace.txt errors.txt; exit 1
fi
echo "the window saved the same file as the headless run"
# The part where it was put, upright, and the wire from the VCC pin's end.
part=$(awk '$1 == "L" { getline; print $2, $3; getline; print $1, $2, $3, $4 }' noname.zdl | tr '\n' ' ')
wire=$(awk '$1 == "P" { n = $4; next } n > 0 { printf "%s %s ", $1, $2; n-- }' noname.zdl)
if [ "$part" != "1888 1376 1 0 0 -1 " ] || [ "$wire" != "2272 1232 2272 1040 " ]; then
  echo "the file holds part [$part] and wire [$wire]:"; cat noname.zdl; exit 1
fi
echo "the file holds the timer and the wire"
