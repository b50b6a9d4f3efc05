#!/usr/bin/env bash
# Install what the game needs, build the game and the data it reads (not
# the tests: test.sh builds those) and start it in its working folder.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh game
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target kaperwind game_data
cd build/game
exec ./kaperwind "$@"
