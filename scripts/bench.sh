#!/usr/bin/env bash
# Runs every benchmark on a release build and prints its figures.
set -euo pipefail
build=${1:-build}
bin="$build/bin"

# GIF writer against ImageMagick's convert on one 1024x640 one-bit bitmap.
"$bin/bench_gif_writer"
# zanprint's outputs on a drawing of 100,000 objects.
"$bin/bench_zanprint"
# The graphics device: random lines, bars and texts at 640x480 and 1600x1200,
# and a full redraw of a typical drawing at 1024x768.
"$bin/graphics_bench"
# The library reader on 100,000 parts in name order and in random order,
# as a ratio to a plain line-by-line read of the same file.
"$bin/bench_library_load"
# zanpost on 10,000 and 100,000 placed parts with wires: how the time grows.
"$bin/bench_zanpost_scale"
