#!/usr/bin/env bash
# Build the fuzz targets with clang's libFuzzer (plus ASan and UBSan) into
# build-fuzz/ and run each for a bounded time: bash tools/fuzz.sh [seconds
# [target...]] (default 60 per target, every target; e.g.
# bash tools/fuzz.sh 600 frame). The seed corpus in fuzz/corpus/ is copied, so
# the repository is not touched; a failing input lands in
# build-fuzz/crashes/ and the script ends with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=("${@:2}")
[ ${#targets[@]} -gt 0 ] || targets=(prefs lan_message lan_stream discovery pad_mappings frame)
bash tools/install-deps.sh  # clang and its fuzzer runtime
build=build-fuzz
launcher=()  # the frame target builds the whole game core
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j2
mkdir -p "$build/crashes"
status=0
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  cp -n fuzz/corpus/$target/* "$work/"
  log="$build/$target.log"
  result="ok"
  # The frame target's system libraries (fontconfig, dbus, harfbuzz) keep
  # memory that only full stacks on every malloc tell apart, too slow here;
  # its leaks are checked where the sanitizer tests replay its corpus.
  extra=()
  leaks=1
  if [ "$target" = frame ]; then extra=(-detect_leaks=0); leaks=0; fi
  if ! (cd "$build" && ASAN_OPTIONS="detect_leaks=$leaks" "./${target}_fuzz" "${extra[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$PWD/crashes/" "corpus/$target" >"$target.log" 2>&1); then
    status=1
    result="FAILED, see $log"
  fi
  runs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*' || echo "?")
  echo "$target: $runs executions in $seconds s: $result"
done
exit $status
