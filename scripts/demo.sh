#!/usr/bin/env bash
# Runs the suite on the bundled examples; results go to out/.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
mkdir -p out
cd examples
for zdl in *.ZDL; do
  base=${zdl%.ZDL}
  echo "zanpost $zdl -> out/$base.eps"
  "../$bin/zanpost" "$zdl" > "../out/$base.eps"
  # zanprint's messages and progress counter go to out/NAME.zanprint.log.
  echo "zanprint -g $zdl -> out/$base.gif, -r -> out/$base.raw, -d -> out/$base.epson"
  log="../out/$base.zanprint.log"
  "../$bin/zanprint" -g "$zdl" > "../out/$base.gif" 2> "$log"
  "../$bin/zanprint" -r "$zdl" > "../out/$base.raw" 2>> "$log"
  "../$bin/zanprint" -d "$zdl" > "../out/$base.epson" 2>> "$log"
done
cd ..
# Where Ghostscript is present, each page is also rendered to PNG so that a
# person can look at it; a page Ghostscript rejects fails the demo.
if command -v gs >/dev/null 2>&1; then
  for eps in out/*.eps; do
    png=${eps%.eps}.png
    echo "gs $eps -> $png"
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -dEPSCrop -r100 -sOutputFile="$png" "$eps"
  done
fi
# The toolkit's demonstration program plays its tour headless: snapshots and
# the trace of what the user would have seen go to out/.
echo "kelpdemo tour -> out/kelpdemo-*.png, out/kelpdemo-trace.txt"
rm -f out/kelpdemo-trace.txt
KELP_DISPLAY=headless KELP_INPUT=kelp/demo/tour.txt KELP_TRACE=out/kelpdemo-trace.txt "$bin/kelpdemo"
echo "Results are in out/."
