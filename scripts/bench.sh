#!/usr/bin/env bash
# Runs every benchmark of the suite and prints its figures.
# Usage: scripts/bench.sh [build-dir]   (default: build)
set -euo pipefail
build=${1:-build}
bin="$build/bin"

echo "== drawing file: reader and writer against plain line read/write"
"$bin/drawing_io_bench" 1000000

echo "== editor: full window redraw at zoom factors 1 and 16"
"$bin/editor_redraw_bench" examples 100000

echo "== graphics device: random lines, bars, texts at 640x480 and 1600x1200; typical redraw at 1024x768"
"$bin/bench_graphics"
