#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, skipping
# those already present.  Runs apt-get only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config   # compiler and build
  libsdl2-dev                        # the editor's window, mouse, keyboard, joystick and beeps
  libpng-dev                         # screen snapshots
  libgtest-dev                       # unit tests
  ghostscript                        # tests render the EPS that zanpost writes
  libstb-dev imagemagick             # independent GIF decoders for zanprint's tests and benchmark
  xvfb xdotool x11-apps              # tests of the real window on a virtual X display
  libcairo2-dev fonts-dejavu-core    # zanplot's SVG, PDF and PNG pictures, and a monospace font for their texts
  poppler-utils librsvg2-bin         # independent PDF and SVG readers and renderers for zanplot's tests
  libxml2-utils                      # an XML parser (xmllint) that checks zanplot's SVG
  groff-base man-db                  # the manual pages: format checks (groff -ww, man --warnings) and man itself
  ngspice                            # runs zannet's SPICE decks and zanwave's simulations in the tests and the demo
  kicad-symbols                      # KiCad's symbol libraries, converted by the build into part libraries
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
