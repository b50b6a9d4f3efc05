#!/usr/bin/env bash
# Debian 12 packages needed to build, run, test and package Kaperwind (run
# as root). libpng-dev: the icon; dpkg-dev and file: CPack's search for the
# package's library dependencies; desktop-file-utils and appstream: the
# validators of the desktop entry and metainfo. libgl1-mesa-dri: OpenGL on
# the CPU (llvmpipe) under Xvfb, for the test that draws through SDL's GPU
# renderer. iproute2: loopback inside the tests' own network namespace.
# libx11-dev, libxext-dev, libxrender-dev: our own frame is handed to the
# X server through shared memory and stretched there. libxrandr-dev: the
# monitors as the X server lists them; x11-xserver-utils: xrandr and xrdb
# set up monitors and desktop scaling in the tests. libxdamage-dev: the
# benchmark counts the real program's frames from the X server's damage
# reports (bench/real_program.sh).
set -euo pipefail
packages=(cmake g++ pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfltk1.3-dev fluid libjpeg62-turbo-dev libfontconfig-dev fonts-liberation
  libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-utils
  libpng-dev dpkg-dev file desktop-file-utils appstream libgl1-mesa-dri
  iproute2 libx11-dev libxext-dev libxrender-dev libxrandr-dev x11-xserver-utils
  libxdamage-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
