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
done
cd ..
echo "Results are in out/."
