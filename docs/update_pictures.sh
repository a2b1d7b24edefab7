#!/usr/bin/env bash
# Draws the documentation's pictures of whole drawings with zanplot: each
# example drawing (docs/example-NAME.png) and the README's first schematic
# as `make demo` leaves it in out/first_schematic/ (docs/first-schematic.png),
# in the editor's colours at 8 pixels per 16 drawing units: twice the
# editor's zoom factor 1, so that every line keeps whole pixels.
# Usage: docs/update_pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bin="$root/${1:-build}/bin"
scale=8
if [ ! -x "$bin/zanplot" ]; then
  echo "update_pictures: no $bin/zanplot; build first (make build)" >&2
  exit 1
fi
for zdl in examples/*.ZDL; do
  base=$(basename "$zdl" .ZDL)
  echo "zanplot $zdl -> docs/example-$base.png"
  (cd examples && "$bin/zanplot" -s "$scale" -o "../docs/example-$base.png" "$base.ZDL")
done
first=out/first_schematic/astable.ZDL
if [ ! -f "$first" ]; then
  echo "update_pictures: no $first; run make demo first" >&2
  exit 1
fi
echo "zanplot $first -> docs/first-schematic.png"
# The first schematic's libraries (the examples') are found along PATH.
(cd out/first_schematic && PATH="$root/examples:$bin:$PATH" "$bin/zanplot" -s "$scale" -o ../../docs/first-schematic.png astable.ZDL)
