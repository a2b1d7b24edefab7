#!/usr/bin/env bash
# Runs every benchmark of the suite and prints its figures.
# Usage: scripts/bench.sh [build-dir]   (default: build)
set -euo pipefail
build=${1:-build}
bin="$build/bin"

echo "== drawing file: reader and writer against plain line read/write"
"$bin/drawing_io_bench" 1000000

echo "== editor: full window redraw at zoom factors 1 and 16, and the first redraw after an edit"
"$bin/editor_redraw_bench" examples 100000
echo "== editor: the same at a 1280x1024 screen (ScreenSize), at zoom factors 1 and 16"
"$bin/editor_redraw_bench" --screen 1280x1024 examples 100000 1
"$bin/editor_redraw_bench" --screen 1280x1024 examples 100000 16

echo "== editor: the automatic junction dot search per wire end among 100,000 objects"
"$bin/junctions_bench" 100000

echo "== editor: nearest struct, rubber box of the whole sheet, delete and undelete one struct"
"$bin/modify_pick_bench" examples 100000

echo "== editor: undo and redo of one step, memory of 100 steps, drag per cursor movement, repaint after a delete"
"$bin/undo_drag_bench" examples 100000

echo "== editor: the part form (EditPart) opened, drawn, Esc and closed, with 4, 12 and 60 rows"
"$bin/edit_form_bench" 200

echo "== editor: entering a wire, dots and texts, per picked point, in an empty drawing and among 100,000 objects"
"$bin/draw_entry_bench" examples 100000 200

echo "== graphics device: random lines, bars, texts at 640x480 and 1600x1200; typical redraw at 1024x768"
"$bin/bench_graphics"

echo "== part libraries: load of 100,000 parts in name and random order against a plain line read"
"$bin/bench_library_load" 100000

echo "== part placement: outline per cursor movement; the ViewLib list of a 100,000-part library"
"$bin/library_commands_bench" 100000

echo "== zanpost, and zanplot as SVG, PDF and PNG beside it: 10,000 against 100,000 placed parts and wires"
"$bin/bench_zanpost_scale"

echo "== net list: 1,000 to 100,000 wires with a part every ten; against the pairwise flood at 2,000 and 5,000"
"$bin/bench_netlist"

echo "== net list formats: SPICE, KiCad and the parts list beside the classic net list, 100,000 wires and 10,000 parts"
"$bin/bench_netlist_formats"

echo "== electrical diff: two drawings of the net list benchmark, the second moved and cut in places; zannet --diff of two drawings of 100,000 placed parts (processor time under 1 s, peak under 150 MB)"
"$bin/bench_circuit_diff"

echo "== drawing check: the net list benchmark's drawings, 1,000 to 100,000 wires, beside the net list"
"$bin/bench_check"

echo "== GIF writer against ImageMagick's convert on a 1024x640 one-bit bitmap"
if [ -x /usr/bin/convert ]; then
  "$bin/bench_gif_writer" /usr/bin/convert
else
  echo "(skipped: ImageMagick's convert is not installed)"
fi

echo "== zanprint: each output kind on 100,000 generated objects"
"$bin/bench_zanprint"

echo "== simulation: ngspice raw files of 1,000,000 points read, binary (under 0.2 s) and ASCII"
"$bin/bench_raw_read" 1000000

echo "== simulation: a waveform view of 10 traces of 100,000 points drawn, decimated per pixel column (under 30 ms)"
"$bin/bench_wave_draw" 100000

echo "== zanimport: Debian's KiCad symbols converted; editor start-up; loading the converted set; pattern searches"
"$bin/bench_zanimport"
