#!/usr/bin/env bash
# Draws a catalogue page of common parts from the converted KiCad libraries:
# writes OUT/kicad_catalogue.ZDL (each part under its name, in rows), then
# prints it with zanpost (EPS, and PNG through Ghostscript where present)
# and zanplot (PNG).  Usage: kicad_catalogue.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
bin="$build/bin"
kicad="$build/share/zandel/kicad"
# library:part as the converted libraries name them.
parts=(
  device:R device:C device:C_POLARIZED device:L device:FUSE device:R_POTENTIOMETER device:CRYSTAL
  device:D device:D_ZENER device:D_SCHOTTKY device:LED device:BATTERY_CELL device:Q_NPN_BCE device:Q_PNP_BCE
  device:Q_NMOS_GSD transbjt:BC547 transfet:2N7000 switch:SW_PUSH isolator:PC817 amploper:LM358
  amploper:LM358_C timer:NE555P reguline:LM7805_TO220 reguline:LM317_TO-220 74xx:74HC00 74xx:74HC595
  mcumica2:ATTINY85-20P conngene:CONN_01X02 conngene:CONN_01X04 connecto:USB_B_MICRO
  power:GND power:VCC power:+5V power:+3V3 power:PWR_FLAG
)
mkdir -p "$out"
zdl="$out/kicad_catalogue.ZDL"
libs=$(printf '%s\n' "${parts[@]}" | cut -d: -f1 | awk '!seen[$0]++' | paste -sd,)
for entry in "${parts[@]}"; do
  lib=${entry%%:*}
  part=${entry#*:}
  # The part's extent in library units, from its pins and shapes.
  awk -v part="$part" -v lib="$lib" '
    $1 == "DEF" { inside = ($2 == part) }
    inside && $1 == "DRAW" { draw = 1 }
    inside && $1 == "ENDDRAW" { draw = 0 }
    draw && $1 == "L" { grow($3, $4); grow($5, $6) }
    draw && $1 == "S" { grow($3, $4); grow($5, $6) }
    draw && ($1 == "C" || $1 == "A") { grow($3 - $5, $4 - $5); grow($3 + $5, $4 + $5) }
    draw && $1 == "P" { for (i = 4; i + 1 <= NF; i += 2) if ($i ~ /^-?[0-9]+$/) grow($i, $(i + 1)) }
    inside && $1 == "ENDDEF" { inside = 0; found = 1 }
    function grow(x, y) { if (!n++) { x1 = x2 = x; y1 = y2 = y }
      if (x < x1) x1 = x; if (x > x2) x2 = x; if (y < y1) y1 = y; if (y > y2) y2 = y }
    END { if (!found) { print "catalogue: no part " part " in " lib > "/dev/stderr"; exit 1 }
          print lib, part, x1, y1, x2, y2 }' "$kicad/$lib.lib"
done | awk '{ print $6 - $4, $0 }' | sort -s -k1,1nr | cut -d' ' -f2- | awk -v libs="$libs" '
  # Tallest parts first, each put as high on the 4000 by 2560 sheet as it
  # goes (then as far left), over a skyline kept in columns of 16 units;
  # each part with its name beneath.
  BEGIN { print "Zandel ZANDEL PROGRAM Version 2.4"; print "LIBS:" libs
          left = 60; columns = int((3960 - left) / 16); for (c = 0; c < columns; c++) sky[c] = 50 }
  { w = ($5 - $3) * 16; h = ($6 - $4) * 16
    # Wide enough for the name too (about 28 units a character).
    named = length($2) * 28; cell = (w > named ? w : named) + 48
    span = int((cell + 15) / 16); best = -1
    for (c = 0; c + span <= columns; c++) {
      top = 0; for (k = c; k < c + span; k++) if (sky[k] > top) top = sky[k]
      if (best < 0 || top < besttop) { best = c; besttop = top }
    }
    x = left + best * 16; y = besttop
    for (k = best; k < best + span; k++) sky[k] = y + h + 100
    if (y + h + 90 > 2560) print "catalogue: " $2 " does not fit on the sheet" > "/dev/stderr"
    px = x + (cell - w) / 2 - $3 * 16; py = y + $6 * 16
    px -= px % 16; py -= py % 16
    nx = x + cell / 2; ny = py - $4 * 16 + 50
    printf "L %-10s %-10s H H %d %d %d %d\n", $2, "_NONAME_", nx, ny, nx, ny
    # The box of a placed part: its position and the square the loader
    # gives the part, reaching as far from the origin as its drawing.
    v = 0; split($3 " " $4 " " $5 " " $6, e, " ")
    for (i = 1; i <= 4; i++) { a = e[i] < 0 ? -e[i] : e[i]; if (a > v) v = a }
    v *= 16
    printf "\t1    %d %d %d %d %d %d\n", px, py, px - v, py - v, px + v, py + v
    printf "\t1    0    0    -1\n" }' > "$zdl"
echo "zanpost $zdl -> $out/kicad_catalogue.eps"
"$bin/zanpost" "$zdl" > "$out/kicad_catalogue.eps"
if command -v gs >/dev/null 2>&1; then
  echo "gs -> $out/kicad_catalogue.png"
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -dEPSCrop -r100 -sOutputFile="$out/kicad_catalogue.png" \
    "$out/kicad_catalogue.eps"
fi
echo "zanplot $zdl -> $out/kicad_catalogue.plot.png"
"$bin/zanplot" -T png -o "$out/kicad_catalogue.plot.png" "$zdl"
