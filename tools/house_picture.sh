#!/usr/bin/env bash
# The README's picture of the house (docs/house.svg) from a built tree:
#   bash tools/house_picture.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
dot_file=$(mktemp)
trap 'rm -f "$dot_file"' EXIT
python3 tools/house_map.py --build "${1:-build}" --dot "$dot_file"
dot -Tsvg "$dot_file" -o docs/house.svg
