#!/usr/bin/env bash
# Install what is needed, build and run every test headless: SDL with its
# dummy drivers, FLTK on an Xvfb display started here.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
xvfb="xvfb-run -a -s"
screen="-screen 0 1680x1050x24 -dpi 96"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
$xvfb "$screen" ctest --test-dir build --output-on-failure -j2 --timeout 600
