#!/usr/bin/env bash
# Simulate in the real window on a virtual X display, with the shipped keys
# and the real ngspice: Alt-S on the example drawing opens the waveform
# window with its probed trace; Alt-P and a click on the IN wire add a
# second trace in a colour of its own; the pointer over the plot puts the
# cursor line in the pointer's own column and the values in the legend.
# Each screenshot must be what the same input gives on the headless screen.
# Usage: simulate_xvfb_test.sh ZANDEL EXAMPLES
set -euo pipefail
zandel=$1 examples=$2
source "$(dirname "$0")/xvfb_session.sh"
command -v ngspice >/dev/null || { echo "skipped: ngspice is not installed"; exit $skip; }
export PATH="$(dirname "$zandel"):$PATH"
for binding in 'Simulate .* 287$' 'ProbeNet .* 281$'; do
  grep -q "^$binding" "$(dirname "$zandel")/Zandel.BND" || { echo "no shipped binding $binding"; exit 1; }
done
fresh() { cp "$examples/simulate.ZDL" "$examples/sim.lib" .; }

# The same input on the headless screen.  The IN wire at drawing point
# (2200, 928) is pixel (377, 158); (400, 380) lies on the plot.
fresh
printf '%s\n' 'key Space' 'key 287' 'move 630 120' 'snapshot headless_one.png' 'key 281' 'click 377 158' \
  'move 630 120' 'snapshot headless_two.png' 'move 400 380' 'snapshot headless_cursor.png' > script.txt
KELP_DISPLAY=headless KELP_INPUT=script.txt "$zandel" simulate.ZDL 2>/dev/null || true
for shot in one two cursor; do
  [ -s "headless_$shot.png" ] || { echo "the headless run wrote no snapshot $shot"; exit 1; }
done

fresh
start_xvfb 441 470
start_window simulate.ZDL
sleep 1
at 320 240; xdotool click 3; sleep 0.5      # keep the whole drawing area
xdotool key alt+s                           # Simulate
for _ in $(seq 100); do grep -q '^erase "Simulating' trace.txt && break; sleep 0.1; done
sleep 1
at 630 120; sleep 0.5; shoot_window one.png
xdotool key alt+p; sleep 0.5                # ProbeNet
at 377 158; xdotool click 1; sleep 1
at 630 120; sleep 0.5; shoot_window two.png
at 400 380; sleep 1; shoot_window cursor.png

for shot in one two cursor; do
  differing=$(pixels_differing "$shot.png" "headless_$shot.png")
  if [ "$differing" != 0 ]; then
    echo "the window's $shot differs from the headless screen in $differing pixels"
    cp "$shot.png" "/tmp/simulate_window_$shot.png"; cp "headless_$shot.png" "/tmp/simulate_headless_$shot.png"
    cat trace.txt errors.txt; exit 1
  fi
done

# The colours in the waveform window's plot (legend and traces, under the
# drawing that stays above it).
plot_colours() { convert "$1" -crop 470x190+110+250 +repage -unique-colors txt:- | awk 'NR > 1 {print $3}' | sort; }
plot_colours one.png > one.colours
plot_colours two.png > two.colours
new_colours=$(comm -13 one.colours two.colours)
[ -n "$new_colours" ] || { echo "the probe added no trace of a new colour"; exit 1; }
grep -q . one.colours || { echo "no waveform window"; exit 1; }
[ "$(wc -l < one.colours)" -ge 3 ] || { echo "the waveform window shows no trace:"; cat one.colours; exit 1; }
echo "the probe added a trace in $(echo $new_colours)"

# The cursor: a colour new in the plot, drawn down column 400, the
# pointer's, from the plot's top to just above the pointer.
plot_colours cursor.png > cursor.colours
cursor_colour=$(comm -13 two.colours cursor.colours | head -1)
[ -n "$cursor_colour" ] || { echo "no cursor line"; exit 1; }
column=$(convert cursor.png -crop 1x100+400+270 +repage txt:- | awk 'NR > 1 {print $3}' | sort -u)
if [ "$column" != "$cursor_colour" ]; then
  echo "column 400 above the pointer is not all the cursor's colour $cursor_colour: $column"
  cp cursor.png /tmp/simulate_window_cursor.png; exit 1
fi
left=$(convert cursor.png -crop 1x100+399+270 +repage txt:- | awk 'NR > 1 {print $3}' | grep -c "^$cursor_colour$" || true)
[ "$left" -lt 50 ] || { echo "the cursor line is not in the pointer's column"; exit 1; }
# The legend with the values at the cursor is longer than without.
legend_before=$(convert two.png -crop 470x12+110+250 +repage txt:- | grep -vc 'white\|#FFFFFF' || true)
legend_after=$(convert cursor.png -crop 470x12+110+250 +repage txt:- | grep -vc 'white\|#FFFFFF' || true)
[ "$legend_after" -gt "$legend_before" ] || { echo "the legend shows no values at the cursor"; exit 1; }
echo "the cursor line is under the pointer and the legend reads its values"
