#!/usr/bin/env bash
# The README's match recording, docs/heavy-match-15.ogg: the heavy match
# (two players firing broadsides all the time, five computer ships on
# "Schwer") at the delivered volume 15, played on the real frame loop by
# the benchmark program while SDL's disk driver writes the mixer's output,
# then encoded by oggenc (vorbis-tools).
#
#   bash tools/match_sound.sh [build folder] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SECONDS_LONG=${2:-12}
cmake --build "$BUILD" -j2 --target kaperwind_bench >/dev/null
raw=$(mktemp --suffix=.raw)
trap 'rm -f "$raw"' EXIT
"$BUILD/bench/kaperwind_bench" "recording=$raw" "$SECONDS_LONG" 2>/dev/null
oggenc -Q -r -B 16 -C 2 -R 44100 -q 3 -t "Kaperwind: heavy match at volume 15" -o docs/heavy-match-15.ogg "$raw"
echo "docs/heavy-match-15.ogg: $SECONDS_LONG s, $(stat -c %s docs/heavy-match-15.ogg) bytes"
