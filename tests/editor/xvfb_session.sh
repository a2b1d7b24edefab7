# Sourced by the tests that drive the editor's real window on a virtual X
# display: the tools they need (status 77, skipped, when one is missing), a
# work directory that is the current one and is removed at the end, and
#   start_xvfb FIRST LAST [WxH]
#                          a virtual display on the first free number from
#                          FIRST to LAST (each test has a range of its own,
#                          so that tests run at once never take the same),
#                          800x600 unless WxH says otherwise;
#   window_config          Zandel.cfg, when the test wrote none: the
#                          shipped one without its ScreenSize,
#                          SaveWithoutAsking, AutoJunctions, WireBends,
#                          WireRepeats, PlaceRepeats and KeysSwitchTools;
#   start_window ARGS...   "$zandel" ARGS... in a window (trace.txt,
#                          errors.txt; window_config first), its id
#                          (the window whose title ends in "Zandel") in wid
#                          and its place in X, Y, WIDTH, HEIGHT;
#   at X Y                 the pointer to (X, Y) of the window;
#   shoot_window FILE      a screenshot of the window, scaled back to the
#                          editor's 640x480 screen when the window is larger;
#   pixels_differing A B   how many pixels two pictures differ in;
#   same_as_headless KEEP SHOT...
#                          each SHOT_window.png the same as SHOT_headless.png;
#   wait_for TEXT [COUNT]  until trace.txt holds COUNT lines with TEXT.
skip=77
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit $skip; }
done

work=$(mktemp -d)
xvfb_pid="" zandel_pid=""
cleanup() {
  [ -n "$zandel_pid" ] && kill "$zandel_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

start_xvfb() {
  local display="" n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "no free X display number"; exit 1; }
  Xvfb "$display" -screen 0 "${3:-800x600}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY=$display
  unset KELP_INPUT
  # The system's display and audio libraries keep memory to the end, which
  # the leak checker of a sanitized build would report as ours.
  export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
}

# DIR/Zandel.cfg: the shipped configuration with every option that changes
# what a key, a click or a placement does turned off (classic_options.cfg),
# for a session that plays input written for the designed behaviour.
classic_config() {
  cat "$(dirname "$zandel")/Zandel.cfg" "$(dirname "${BASH_SOURCE[0]}")/classic_options.cfg" > "$1/Zandel.cfg"
}

# Zandel.cfg in the work directory, unless the test wrote its own: the
# shipped configuration without the options that change the screen the
# tests' positions are of (640x480), the questions of a save, the objects a
# wire makes and the wire command's end.
window_config() {
  if [ ! -e Zandel.cfg ] && [ -e "$(dirname "$zandel")/Zandel.cfg" ]; then
    grep -Ev '^(ScreenSize|SaveWithoutAsking|AutoJunctions|WireBends|WireRepeats|PlaceRepeats|KeysSwitchTools) ' "$(dirname "$zandel")/Zandel.cfg" > Zandel.cfg
  fi
}

start_window() {
  window_config
  KELP_DISPLAY=window KELP_TRACE=trace.txt "$zandel" "$@" 2>errors.txt &
  zandel_pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Zandel$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}

at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.3; }

shoot_window() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
  if [ "$WIDTH" != 640 ] || [ "$HEIGHT" != 480 ]; then
    convert "$1" -filter point -resize 640x480! "$1"
  fi
}

pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# wait_for TEXT [COUNT]: waits (up to 30 s on a busy machine) until the
# trace holds COUNT lines with TEXT, that is until the editor shows what
# the next input answers.
wait_for() {
  local text=$1 count=${2:-1}
  for _ in $(seq 300); do
    local seen
    seen=$(grep -cF -- "$text" trace.txt 2>/dev/null || true)
    [ "${seen:-0}" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "the editor did not show $text:"; cat trace.txt errors.txt; exit 1
}

# same_as_headless KEEP SHOT...: each SHOT_window.png is SHOT_headless.png
# pixel for pixel; else says how many pixels differ, keeps both pictures
# as /tmp/KEEP_SHOT_*.png and fails.
same_as_headless() {
  local keep=$1 shot differing
  shift
  for shot in "$@"; do
    differing=$(pixels_differing "${shot}_window.png" "${shot}_headless.png")
    if [ "$differing" != 0 ]; then
      echo "the window differs from the headless screen in $differing pixels ($shot)"
      cp "${shot}_window.png" "/tmp/${keep}_${shot}_window.png"
      cp "${shot}_headless.png" "/tmp/${keep}_${shot}_headless.png"
      exit 1
    fi
  done
}
