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
  echo "zannet $zdl -> out/$base.NET"
  "../$bin/zannet" -o "../out/$base.NET" "$zdl"
  echo "zanplot $zdl -> out/$base.svg, out/$base.pdf, out/$base.plot.png"
  for format in svg pdf; do
    "../$bin/zanplot" -o "../out/$base.$format" "$zdl" 2>> "../out/$base.zanplot.log"
  done
  "../$bin/zanplot" -T png -o "../out/$base.plot.png" "$zdl" 2>> "../out/$base.zanplot.log"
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
# The library manager on a copy of the example library: list it, move one
# part into a library of its own, and show both.
echo "zanshelf on a copy of examples/logic.lib -> out/shelf/"
rm -rf out/shelf && mkdir -p out/shelf && cp examples/logic.lib out/shelf/
part=$(awk '$1 == "DEF" { print $2; exit }' out/shelf/logic.lib)
(
  cd out/shelf
  "../../$bin/zanshelf" -l logic logic
  "../../$bin/zanshelf" -c mine
  "../../$bin/zanshelf" -e logic "$part"
  "../../$bin/zanshelf" -d logic "$part"
  "../../$bin/zanshelf" -a mine "$part"
  "../../$bin/zanshelf" -s logic
  "../../$bin/zanshelf" -s mine
) > out/shelf/zanshelf.log
# The toolkit's demonstration program plays its tour headless: snapshots and
# the trace of what the user would have seen go to out/.
echo "kelpdemo tour -> out/kelpdemo-*.png, out/kelpdemo-trace.txt"
rm -f out/kelpdemo-trace.txt
KELP_DISPLAY=headless KELP_INPUT=kelp/demo/tour.txt KELP_TRACE=out/kelpdemo-trace.txt "$bin/kelpdemo"
# The editor on the example drawings: in its window when a display is
# present (closing the window ends it); otherwise a short headless session
# (open, zoom in through the Display menu, place a resistor R1 with F5 and
# its offered value 10k) leaves snapshots in out/.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "zandel examples/*.ZDL (right-click to place each window, close the window to finish)"
  (cd examples && PATH="../$bin:$PATH" "../$bin/zandel" *.ZDL) || true
else
  echo "zandel circuit.ZDL headless -> out/zandel-*.png"
  printf 'key Space\nsnapshot ../out/zandel-open.png\nclick 230 15\nclick 230 50\nmove 630 470\nsnapshot ../out/zandel-zoomed.png\n' \
    > out/zandel-tour.txt
  printf 'key F5\ntype R\nkey Enter\nclick 160 231\nclick 160 207\nclick 400 330\nkey n\nkey y\ntype 1\nkey Enter\nkey y\nclick 400 300\nkey Enter\nmove 630 470\nsnapshot ../out/zandel-placed.png\n' \
    >> out/zandel-tour.txt
  (cd examples && PATH="../$bin:$PATH" KELP_DISPLAY=headless KELP_INPUT=../out/zandel-tour.txt \
    "../$bin/zandel" circuit.ZDL 2>/dev/null) || [ $? -eq 3 ]
fi
# The scripts written for the classic gestures (first_schematic.script,
# simulation.script, amplifier.script) are played as the tests play them: with the shipped
# configuration, but without the additions that change what a click, a key
# or a placement does (tests/editor/classic_options.cfg lists them).  The
# newcomer's script is written for the shipped file.
classic_cfg() {
  cat "$bin/Zandel.cfg" tests/editor/classic_options.cfg > "$1/Zandel.cfg"
}
# The README's first schematic: examples/first_schematic.script played
# headless in out/first_schematic/ leaves a snapshot of each step
# (first-NN-*.png), the drawing astable.ZDL and its net list astable.NET;
# zannet, zanpost (and Ghostscript) and zanprint then take the drawing.
echo "zandel examples/first_schematic.script headless -> out/first_schematic/"
rm -rf out/first_schematic && mkdir -p out/first_schematic
classic_cfg out/first_schematic
(
  cd out/first_schematic
  PATH="../../$bin:$PATH" KELP_DISPLAY=headless KELP_INPUT=../../examples/first_schematic.script \
    KELP_TRACE=trace.txt "../../$bin/zandel" 2> zandel.log
  echo "zannet, zanpost, zanprint -g astable.ZDL -> out/first_schematic/astable.zannet.NET, .eps, .gif"
  PATH="../../$bin:$PATH" "../../$bin/zannet" -o astable.zannet.NET astable.ZDL
  cmp astable.NET astable.zannet.NET
  PATH="../../$bin:$PATH" "../../$bin/zanpost" astable.ZDL > astable.eps 2> zanpost.log
  PATH="../../$bin:$PATH" "../../$bin/zanprint" -g astable.ZDL > astable.gif 2> zanprint.log
  echo "zanplot astable.ZDL -> out/first_schematic/astable.svg, .pdf, .plot.png"
  for format in svg pdf; do
    PATH="../../$bin:$PATH" "../../$bin/zanplot" -o astable.$format astable.ZDL 2>> zanplot.log
  done
  PATH="../../$bin:$PATH" "../../$bin/zanplot" -T png -o astable.plot.png astable.ZDL 2>> zanplot.log
  if command -v gs >/dev/null 2>&1; then
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -dEPSCrop -r100 -sOutputFile=astable.png astable.eps
  fi
)
# A newcomer's circuit, an RC low-pass into an LM358 follower: the script
# examples/newcomer.script played headless in out/newcomer/ leaves a
# snapshot of each step (newcomer-NN-*.png, the end state in
# newcomer-09-saved.png), rcfollow.ZDL and its net list rcfollow.NET.
echo "zandel examples/newcomer.script headless -> out/newcomer/"
rm -rf out/newcomer && mkdir -p out/newcomer
(
  cd out/newcomer
  PATH="../../$bin:$PATH" KELP_DISPLAY=headless KELP_INPUT=../../examples/newcomer.script \
    KELP_TRACE=trace.txt "../../$bin/zandel" rcfollow.ZDL 2> zandel.log
  PATH="../../$bin:$PATH" "../../$bin/zannet" -o rcfollow.NET rcfollow.ZDL
)
# The drawing check on every example and on examples/check/mistakes.ZDL, a
# drawing made with one of each mistake: the findings go to out/check.txt
# (zannet ends with status 3 when it finds something).  Then the editor
# runs CheckDrawing (Alt-C) on that drawing headless, chooses the finding of
# the wire that ends on another without a dot and leaves the list and the
# marked finding in out/check-list.png and out/check-marked.png; each
# redraw reports the part that no library has ("c" continues).
echo "zannet --check examples/*.ZDL examples/check/mistakes.ZDL -> out/check.txt"
(
  cd examples
  for zdl in *.ZDL check/mistakes.ZDL; do
    "../$bin/zannet" --check "$zdl" || [ $? -eq 3 ]
  done
) > out/check.txt
echo "zandel examples/check/mistakes.ZDL headless, CheckDrawing -> out/check-list.png, out/check-marked.png"
printf 'key Space\nkey c\nkey c\nkey 302\nmove 320 240\nsnapshot ../out/check-list.png\nclick 320 158\nkey c\nmove 630 470\nsnapshot ../out/check-marked.png\n' \
  > out/check-tour.txt
(cd examples && PATH="../$bin:$PATH" KELP_DISPLAY=headless KELP_INPUT=../out/check-tour.txt \
  "../$bin/zandel" check/mistakes.ZDL 2>/dev/null) || [ $? -eq 3 ]
# The simulated example: examples/simulation.script draws a divider and an
# RC low-pass in out/simulation/ and writes its SPICE deck; ngspice runs it
# in batch mode; the operating point and the -3 dB frequency are printed
# beside the values worked out by hand, and zanwave simulates the drawing
# itself and draws the AC response at OUT.
echo "zandel examples/simulation.script headless -> out/simulation/sim.ZDL, sim.cir"
rm -rf out/simulation && mkdir -p out/simulation && cp examples/sim.lib out/simulation/
classic_cfg out/simulation
(
  cd out/simulation
  PATH="../../$bin:$PATH" KELP_DISPLAY=headless KELP_INPUT=../../examples/simulation.script \
    "../../$bin/zandel" 2> zandel.log
  "../../$bin/zannet" -f kicad -o sim.net sim.ZDL
  "../../$bin/zannet" -f bom -o sim.csv sim.ZDL
  if command -v ngspice >/dev/null 2>&1; then
    echo "ngspice -b sim.cir -> out/simulation/ngspice.log, ac.dat"
    ngspice -b sim.cir > ngspice.log 2>&1
    mid=$(awk '$1 == "v(mid)" { print $3 }' ngspice.log)
    f3db=$(awk '$1 == "f3db" { print $3 }' ngspice.log)
    awk -v mid="$mid" -v f="$f3db" 'BEGIN {
      printf "  operating point: v(mid) = %.4f V   by hand: 10 V x 3k / (1k + 3k) = 7.5 V\n", mid
      printf "  low-pass -3 dB:  f = %.1f Hz   by hand: 1 / (2 pi x 1k x 159.155n) = %.1f Hz\n", f,
             1 / (2 * 3.14159265358979 * 1000 * 159.155e-9)
    }'
    echo "zanwave -p AC -v v(out) sim.ZDL -> out/simulation/ac-response.png, .svg"
    for format in png svg; do
      "../../$bin/zanwave" -o ac-response.$format -p AC -v 'v(out)' sim.ZDL 2>> zanwave.log
    done
  else
    echo "  ngspice is not installed (scripts/install-deps.sh): the deck is not run"
  fi
)
# The example design: a two-channel amplifier whose channel is one child
# drawing used twice, with a shared supply sheet (examples/amplifier/).
# zannet walks the design into one check, KiCad net list, bill of materials
# and SPICE deck (each child once as a subcircuit); ngspice runs the deck and
# the outputs are printed beside the figures worked out by hand.
echo "zannet examples/amplifier/amplifier.ZDL -> out/amplifier/"
rm -rf out/amplifier && mkdir -p out/amplifier && cp examples/amplifier/* out/amplifier/
(
  cd out/amplifier
  "../../$bin/zannet" --check amplifier.ZDL > check.txt || true
  "../../$bin/zannet" -f kicad -o amplifier.net amplifier.ZDL
  "../../$bin/zannet" -f bom -o amplifier.csv amplifier.ZDL
  "../../$bin/zannet" -f spice -o amplifier.cir amplifier.ZDL
  if command -v ngspice >/dev/null 2>&1; then
    echo "ngspice -b amplifier.cir -> out/amplifier/ngspice.log"
    ngspice -b amplifier.cir > ngspice.log 2>&1
    out1=$(awk '$1 == "v(out1)" { print $3 }' ngspice.log)
    out2=$(awk '$1 == "v(out2)" { print $3 }' ngspice.log)
    awk -v a="$out1" -v b="$out2" 'BEGIN {
      printf "  channel 1: v(out1) = %.4f V   by hand: 3 x (1 V + 12 V) / 3 = 13 V\n", a
      printf "  channel 2: v(out2) = %.4f V   by hand: 3 x (2 V + 12 V) / 3 = 14 V\n", b
    }'
  else
    echo "  ngspice is not installed (scripts/install-deps.sh): the deck is not run"
  fi
)
# The same design drawn from scratch in the editor: examples/amplifier.script
# played headless in out/amplifier-drawn/ draws the channel, the supply and
# the top with its three sheets, numbers the design and saves the three
# drawings (snapshots amplifier-NN-*.png); its KiCad net list and SPICE deck
# are written beside the shipped example's and must say the same.
echo "zandel examples/amplifier.script headless -> out/amplifier-drawn/"
rm -rf out/amplifier-drawn && mkdir -p out/amplifier-drawn && cp examples/amplifier/amplifier.lib out/amplifier-drawn/
classic_cfg out/amplifier-drawn
(
  cd out/amplifier-drawn
  PATH="../../$bin:$PATH" KELP_DISPLAY=headless KELP_INPUT=../../examples/amplifier.script \
    KELP_TRACE=trace.txt "../../$bin/zandel" 2> zandel.log
  "../../$bin/zannet" --check amplifier.ZDL > check.txt
  "../../$bin/zannet" -f kicad -o amplifier.net amplifier.ZDL
  "../../$bin/zannet" -f spice -o amplifier.cir amplifier.ZDL
  # The decks' elements and commands, comments left out, are the example's.
  if diff <(grep -v '^\*' amplifier.cir) <(grep -v '^\*' ../amplifier/amplifier.cir) > deck.diff; then
    echo "  the drawn design's SPICE deck is the shipped example's"
  else
    echo "  the drawn design's SPICE deck differs from the example's (out/amplifier-drawn/deck.diff)"
    exit 1
  fi
)
# The KiCad symbol libraries that the build converted (where kicad-symbols
# is installed): the counts, and a catalogue page of common parts.
if [ -f "$build/share/zandel/kicad/converted.log" ]; then
  echo "KiCad symbols converted into $build/share/zandel/kicad:"
  grep -v -- ' -> ' "$build/share/zandel/kicad/converted.log"
  ./scripts/kicad_catalogue.sh "$build" out 2> out/kicad_catalogue.log
else
  echo "kicad-symbols is not installed: no converted libraries, no catalogue"
fi
echo "Results are in out/."
