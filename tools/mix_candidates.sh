#!/usr/bin/env bash
# The two ways of mixing the game's sound we measured before choosing
# (SDL_mixer with our own voices and bus, and OpenAL Soft), beside the old
# SDL_mixer use, on one schedule like the heaviest match's. Needs
# libopenal-dev besides the game's own packages. "openal" alone skips the
# runs through SDL's disk driver, which play in real time (about 3 min).
#
#   bash tools/mix_candidates.sh [build folder] [openal]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j2 --target kaperwind >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++17 -O2 -I. -I"$BUILD" tools/mix_candidates/mix_candidates.cpp platform/sound/sound.cpp platform/sound/sound_bus.cpp \
  "$BUILD/generated/embedded.cpp" \
  $(pkg-config --cflags --libs openal sdl2 SDL2_mixer libebur128) -o "$out/mix_candidates"
"$out/mix_candidates" ${2:-} 2> >(grep -v -E "disk (i/o audio driver|Writing to file)|CRITICAL" >&2)
