#!/usr/bin/env bash
# The manual pages.
#
#   man_pages_test.sh format MANDIR
#     every page formats without a single warning (groff -ww, and man
#     --warnings where man is installed), its NAME line is one that whatis
#     can index, its title matches its file name, it has the sections a
#     reader looks for, and every page it refers to is in MANDIR too.
#   man_pages_test.sh installed BUILDDIR SCRATCH
#     installs BUILDDIR into SCRATCH and compares: every installed program
#     has a page in section 1, every page of section 1 a program, each
#     page's synopsis has the options of its program's usage line, the
#     drawing and library formats have their pages in section 5, and man
#     finds the pages where they were installed.
#   man_pages_test.sh selftest SCRATCH
#     the format check fails on a page with a bad macro and on one that
#     refers to a page that does not exist.
set -uo pipefail

fail=0
complain() {
  echo "FAIL: $*" >&2
  fail=1
}

# The checks of one page; prints its complaints on standard error.
check_page() {
  local page=$1 mandir=$2
  local file name section
  file=$(basename "$page")
  name=${file%.*}
  section=${file##*.}

  local warnings
  warnings=$(groff -ww -man -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || complain "$file: groff -ww: $warnings"
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || complain "$file: man --warnings: $warnings"
  fi
  if command -v lexgrog >/dev/null 2>&1; then
    local whatis
    whatis=$(lexgrog "$page" 2>&1)
    [[ "$whatis" == "$page: \"$name - "* ]] ||
      complain "$file: the NAME line gives no \"$name - ...\" that whatis could index: $whatis"
  fi

  local th
  th=$(grep -m1 '^\.TH ' "$page")
  local th_name th_section
  th_name=$(awk '{print $2}' <<<"$th" | sed 's/\\-/-/g')
  th_section=$(awk '{print $3}' <<<"$th")
  [ "$th_name" = "${name^^}" ] || complain "$file: .TH names \"$th_name\", not ${name^^}"
  [ "$th_section" = "$section" ] || complain "$file: .TH gives section \"$th_section\", not $section"

  local needed=(NAME DESCRIPTION "SEE ALSO")
  [ "$section" = 1 ] && needed+=(SYNOPSIS OPTIONS "EXIT STATUS")
  local heading
  for heading in "${needed[@]}"; do
    grep -q "^\.SH \"\{0,1\}$heading\"\{0,1\}\$" "$page" || complain "$file: no $heading section"
  done

  # References such as ".BR zandel (1)," lead to pages of this set.
  local ref
  while read -r ref; do
    [ -n "$ref" ] || continue
    local ref_name=${ref% *} ref_section=${ref#* }
    [ -f "$mandir/$ref_name.$ref_section" ] || complain "$file: refers to $ref_name($ref_section), which has no page"
  done < <(sed -n 's/^\.BR \([A-Za-z0-9_.\\-]*\) (\([1-9]\)).*/\1 \2/p' "$page" | sed 's/\\-/-/g' | sort -u)
}

check_format() {
  local mandir=$1
  local pages=("$mandir"/*.[1-9])
  [ -e "${pages[0]}" ] || { complain "no manual pages in $mandir"; return; }
  local page
  for page in "${pages[@]}"; do check_page "$page" "$mandir"; done
  echo "checked ${#pages[@]} pages in $mandir"
}

check_installed() {
  local build=$1 scratch=$2
  rm -rf "$scratch"
  cmake --install "$build" --prefix "$scratch" >/dev/null || { complain "cmake --install $build failed"; return; }
  local man1=$scratch/share/man/man1 man5=$scratch/share/man/man5
  local programs=() program
  for program in "$scratch"/bin/*; do
    [ -f "$program" ] && [ -x "$program" ] && programs+=("$(basename "$program")")
  done
  [ ${#programs[@]} -gt 0 ] || complain "the install put no program into $scratch/bin"
  for program in "${programs[@]}"; do
    [ -f "$man1/$program.1" ] || complain "$program is installed without a manual page ($man1/$program.1)"
  done
  local page
  for page in "$man1"/*.1; do
    [ -e "$page" ] || break
    program=$(basename "$page" .1)
    [ -x "$scratch/bin/$program" ] || complain "$(basename "$page") is installed without its program"
  done
  # The options of each program's own usage line are those of its page's
  # synopsis, no more and no fewer.
  for program in "${programs[@]}"; do
    [ -f "$man1/$program.1" ] || continue
    local usage in_usage in_page
    usage=$("$scratch/bin/$program" -z 2>&1 </dev/null | grep -m1 -i 'usage\|<switch>')
    [ -n "$usage" ] || { complain "$program -z prints no usage line"; continue; }
    # Short options, long ones (--check) and the "--" that ends them.
    local option='(^|[[ |])(--[A-Za-z][A-Za-z-]*|--|-[A-Za-z0-9])'
    in_usage=$(grep -oE "$option" <<<"$usage" | tr -d '[ |' | sort -u | tr '\n' ' ')
    in_page=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$man1/$program.1" | sed 's/\\-/-/g' | grep -oE "$option" |
      tr -d '[ |' | sort -u | tr '\n' ' ')
    [ "$in_usage" = "$in_page" ] ||
      complain "$program.1: the synopsis gives options \"$in_page\", the program's usage \"$in_usage\" ($usage)"
  done
  for page in zdl.5 zandel-lib.5; do
    [ -f "$man5/$page" ] || complain "the format page $page is not installed in $man5"
  done
  if command -v man >/dev/null 2>&1; then
    local found
    found=$(man -M "$scratch/share/man" -w zandel 2>/dev/null)
    [ "$found" = "$man1/zandel.1" ] || complain "man -M $scratch/share/man finds \"$found\" for zandel"
    found=$(man -M "$scratch/share/man" -w 5 zdl 2>/dev/null)
    [ "$found" = "$man5/zdl.5" ] || complain "man -M $scratch/share/man finds \"$found\" for zdl(5)"
  fi
  echo "installed programs: ${programs[*]}"
  rm -rf "$scratch"
}

# The format check on pages with known faults must fail with their words.
check_self() {
  local scratch=$1
  rm -rf "$scratch" && mkdir -p "$scratch"
  printf '%s\n' '.TH GOOD 1 "" "x" "x"' '.SH NAME' 'good \- a page' '.SH SYNOPSIS' '.B good' \
    '.SH DESCRIPTION' 'Fine.' '.SH OPTIONS' 'None.' '.SH EXIT STATUS' '0.' '.SH SEE ALSO' \
    '.BR good (1)' >"$scratch/good.1"
  sed 's/^Fine\.$/.BOGUS/' "$scratch/good.1" | sed 's/GOOD/BADMACRO/; s/^good /badmacro /' >"$scratch/badmacro.1"
  sed 's/^\.BR good (1)$/.BR gone (1)/' "$scratch/good.1" | sed 's/GOOD/DANGLING/; s/^good /dangling /' \
    >"$scratch/dangling.1"
  local out
  out=$(fail=0; check_page "$scratch/good.1" "$scratch" 2>&1; exit $fail)
  [ $? -eq 0 ] || complain "a sound page is refused: $out"
  out=$(fail=0; check_page "$scratch/badmacro.1" "$scratch" 2>&1; exit $fail)
  [ $? -ne 0 ] && grep -q "macro 'BOGUS' not defined" <<<"$out" ||
    complain "an undefined macro passes: $out"
  out=$(fail=0; check_page "$scratch/dangling.1" "$scratch" 2>&1; exit $fail)
  [ $? -ne 0 ] && grep -q "refers to gone(1), which has no page" <<<"$out" ||
    complain "a reference to a missing page passes: $out"
  rm -rf "$scratch"
}

case "${1:-}" in
  format) check_format "$2" ;;
  installed) check_installed "$2" "$3" ;;
  selftest) check_self "$2" ;;
  *) echo "usage: $0 format MANDIR | installed BUILDDIR SCRATCH | selftest SCRATCH" >&2; exit 2 ;;
esac
exit $fail
