#!/usr/bin/env bash
# EditPart in the real window on a virtual X display: a double click on a
# resistor's body opens its form, a value typed into the Value row and
# Enter put it into the saved drawing, shown under the part.  Without
# DoubleClickEdit the double click opens nothing and the typed keys change
# no text of the part.  EDIT_PART_SHOTS=DIR keeps the pictures of the form.
# Usage: edit_part_xvfb_test.sh ZANDEL EXAMPLES_DIR
set -euo pipefail
zandel=$1 examples=$2
source "$(dirname "$0")/xvfb_session.sh"
cp "$examples/parts.lib" .
export PATH="$(dirname "$zandel"):$PATH"
grep -q '^SaveZDLFile .* 316$' "$(dirname "$zandel")/Zandel.BND" || { echo "F2 is not SaveZDLFile in the shipped bindings"; exit 1; }
records() { awk 'body {print} /^ZANLAYER END/ {body = 1}' "$1" | tr -s ' \t' ' ' | sed 's/^ //; s/ $//'; }

start_xvfb 471 500

# edit DOUBLECLICKEDIT: the session with the option as given; leaves the
# saved drawing in fix.ZDL and a picture of the open form in form.png.
edit() {
  { printf 'Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\n'; sed -n '/^ZANLAYER /,/^ZANLAYER END/p' "$examples/circuit.ZDL"
    printf 'L R R1 V V 1290 800 1500 800\n1 1400 800 1256 656 1544 944\n1 0 0 -1\nB parts\n'; } > fix.ZDL
  { grep -Ev '^(ScreenSize|SaveWithoutAsking|AutoJunctions|WireBends|WireRepeats|PlaceRepeats|KeysSwitchTools|DoubleClickEdit) ' "$(dirname "$zandel")/Zandel.cfg"
    echo "DoubleClickEdit $1"; } > Zandel.cfg
  rm -f trace.txt
  start_window fix.ZDL
  sleep 1
  # The window keeps the whole drawing area: drawing point (x, y) is pixel
  # (327 + (x - 2000) / 4, 246 + (y - 1280) / 4); the resistor's body is
  # around (177, 126).
  at 320 240; xdotool click 3; sleep 0.5
  at 177 130; xdotool click --repeat 2 --delay 60 1; sleep 1
  shoot_window form.png
  [ -n "${EDIT_PART_SHOTS:-}" ] && cp form.png "$EDIT_PART_SHOTS/form-$1.png"
  xdotool key Tab; sleep 0.3
  xdotool type --delay 60 4k7; sleep 0.3
  xdotool key Return; sleep 0.8
  xdotool key F2; sleep 0.5; xdotool key y; sleep 1
  kill "$zandel_pid" 2>/dev/null || true; wait "$zandel_pid" 2>/dev/null || true; zandel_pid=""
}

edit TRUE
if ! grep -q '^query "Reference"' trace.txt; then
  echo "the double click opened no form:"; cat trace.txt errors.txt; exit 1
fi
if ! records fix.ZDL | grep -qx 'F 1400 992 0 1 Value 4k7'; then
  echo "the value typed into the form is not in the saved drawing:"; records fix.ZDL; cat trace.txt; exit 1
fi
echo "a double click on the body opened the form; the value typed is saved"

edit FALSE
if grep -q '^query "Reference"' trace.txt; then
  echo "without DoubleClickEdit a double click opened the form:"; cat trace.txt; exit 1
fi
if records fix.ZDL | grep -q '^F '; then
  echo "without DoubleClickEdit the part gained a field:"; records fix.ZDL; exit 1
fi
echo "without DoubleClickEdit the double click opened nothing"
