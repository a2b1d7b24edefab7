#!/usr/bin/env bash
# Refreshes the first-schematic pictures (of docs/first-schematic.md and
# the README) from the snapshots that `make demo` leaves in
# out/first_schematic/: the top 640x360 of each screen (the rest is
# empty), in 16 colours.
set -euo pipefail
cd "$(dirname "$0")/.."
for png in out/first_schematic/first-*.png; do
  convert "$png" -crop 640x360+0+0 +repage -colors 16 -strip -define png:exclude-chunks=date,time \
    "PNG8:docs/$(basename "$png")"
done
