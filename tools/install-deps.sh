#!/usr/bin/env bash
# Debian 12 packages needed to build, run and test Kaperwind (run as root).
set -euo pipefail
packages=(cmake g++ pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfltk1.3-dev fluid libjpeg62-turbo-dev libfontconfig-dev fonts-liberation
  libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
