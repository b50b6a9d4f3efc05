#!/usr/bin/env bash
# Debian 12 packages needed to build, run, test and package Kaperwind (run
# as root). `install-deps.sh game` installs only what building and playing
# the game needs (play.sh); without it, everything.
#
# The game: the compiler and CMake; SDL2, SDL2_mixer, SDL2_ttf, FLTK 1.3
# (fluid: CMake's FLTK search wants it), libjpeg-turbo and fontconfig with
# the font that stands in for "Arial". libpng-dev: the icon. libx11-dev,
# libxext-dev, libxrender-dev: our own frame is handed to the X server
# through shared memory and stretched there. libxrandr-dev: the monitors as
# the X server lists them.
#
# The rest: libgtest-dev, googletest, libbenchmark-dev: test programs and
# benchmarks; clang, libclang-rt-14-dev: the fuzz targets; xvfb, xauth,
# xdotool, imagemagick, x11-utils: the real program under Xvfb, driven and
# photographed. dpkg-dev and file: CPack's search for the package's library
# dependencies (dpkg-dev also reads the changelog in the tests). lintian:
# Debian's checker of the package; devscripts: hardening-check (Debian 12
# ships it there, no longer in hardening-includes); python3-debian: Debian's
# parser of the machine-readable copyright file; man-db: the manual page
# read as a player reads it. desktop-file-utils and appstream: the
# validators of the desktop entry and metainfo. libgl1-mesa-dri: OpenGL on
# the CPU (llvmpipe) under Xvfb, for the test that draws through SDL's GPU
# renderer. iproute2: loopback inside the tests' own network namespace.
# x11-xserver-utils: xrandr and xrdb set up monitors and desktop scaling in
# the tests. libebur128-dev: the tests and the benchmark measure the mix's
# loudness and true peak; vorbis-tools: tools/match_sound.sh encodes the
# README's match recording; libopenal-dev: tools/mix_candidates.sh
# measures OpenAL Soft beside ours. libxdamage-dev: the benchmark counts
# the real program's frames from the X server's damage reports
# (bench/real_program.sh). python3: tests/house_test.sh reads the rooms of
# the code (tools/house_map.py); graphviz: tools/house_picture.sh draws
# them for the README.
set -euo pipefail
packages=(cmake g++ pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfltk1.3-dev fluid libjpeg62-turbo-dev libfontconfig-dev fonts-liberation
  libpng-dev libx11-dev libxext-dev libxrender-dev libxrandr-dev)
if [ "${1:-}" != game ]; then
  packages+=(libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
    xvfb xauth xdotool imagemagick x11-utils
    dpkg-dev file lintian devscripts python3-debian man-db desktop-file-utils
    appstream libgl1-mesa-dri iproute2 x11-xserver-utils
    libebur128-dev vorbis-tools libopenal-dev libxdamage-dev python3 graphviz)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
