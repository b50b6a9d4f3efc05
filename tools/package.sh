#!/usr/bin/env bash
# Builds the Debian package of the game: installs what is needed (as root),
# builds the game in a build folder of its own (default build-package/,
# a Release build) and lets CPack make kaperwind_<version>_<arch>.deb
# there. Prints the package's path as its last line.
#
#   bash tools/package.sh [build folder]
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../build-package}")
cd "$(dirname "$0")/.."
bash tools/install-deps.sh >&2
# A build folder made before keeps its settings (the test suite packages
# the build it runs in).
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$build" -j"$(nproc)" --target kaperwind game_data >&2
rm -f "$build"/kaperwind_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/kaperwind_*.deb
