#!/usr/bin/env bash
# Install what is needed, build, generate the game data and start the game.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build/game
exec ./kaperwind
