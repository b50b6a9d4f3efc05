#!/usr/bin/env bash
# The house keeps its order: no two files and no two rooms use each other
# in a circle, and no room uses one above it (the shared state and the
# platform at the ground, the game at the top). Read from the includes and
# from the symbols of the built objects, so calls count too.
#
#   bash tests/house_test.sh <game folder>
set -euo pipefail
GAME_DIR=$(cd "${1:?usage: house_test.sh <game folder>}" && pwd)
python3 "$(dirname "$0")/../tools/house_map.py" --build "$(dirname "$GAME_DIR")"
