#!/usr/bin/env bash
# The README's match picture, docs/match.png: a heavy match (two scripted
# players, five computer ships on "Schwer") played on the real frame loop
# by the benchmark program until a ship burns, cut to the ships.
#
#   bash tools/match_picture.sh [build folder] [seed]
#
# The same seed and code give the same picture. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SEED=${2:-1}
cmake --build "$BUILD" -j2 --target kaperwind_bench >/dev/null
frame=$(mktemp --suffix=.bmp)
trap 'rm -f "$frame"' EXIT
crop=$("$BUILD/bench/kaperwind_bench" "picture=$frame" "$SEED")
convert "$frame" -crop "$crop" +repage -strip docs/match.png
echo "docs/match.png: $crop of the field, $(stat -c %s docs/match.png) bytes"
