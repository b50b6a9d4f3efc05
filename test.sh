#!/usr/bin/env bash
# Install what is needed, build and run every test headless: SDL with its
# dummy drivers, FLTK on an Xvfb display started here.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
# The game looks for LAN games by broadcasting on every interface, and the
# tests open that dialog: they run in a network namespace with loopback
# only, so no request leaves the machine.
if [ -z "${KAPERWIND_LOOPBACK_ONLY:-}" ] && unshare -n true 2>/dev/null; then
  exec env KAPERWIND_LOOPBACK_ONLY=1 unshare -n bash -c 'ip link set lo up && exec bash "$0"' "$0"
fi
xvfb="xvfb-run -a -s"
# -noreset: Xvfb would reset when a test program ends and its last client
# goes, and a program that connects during the reset is refused.
screen="-screen 0 1680x1050x24 -dpi 96 -noreset"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# One test at a time: the window tests share one X display and take
# screenshots, which another test's window must not cover.
$xvfb "$screen" ctest --test-dir build --no-tests=error --output-on-failure --timeout 600 -E '^SoakTest\.'

# The whole suite again, built with AddressSanitizer and UndefinedBehavior-
# Sanitizer, and the long soak runs only here: any report fails the run,
# also one from a child process or a recovered error.
sanitizer="$PWD/tests/sanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAPERWIND_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
export LSAN_OPTIONS="suppressions=$sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
asan_ctest() {
  $xvfb "$screen" ctest --test-dir build-asan --no-tests=error --output-on-failure --timeout 900 "$@"
  if grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" \
    build-asan/Testing/Temporary/LastTest.log; then
    echo "sanitizer reports in build-asan/Testing/Temporary/LastTest.log" >&2
    exit 1
  fi
}
# Full stacks on malloc, so that the suppressions (system libraries only)
# can see which library a leak comes from.
# The package test installs into the system: a package of the normal build
# only.
ASAN_OPTIONS="fast_unwind_on_malloc=0:check_initialization_order=1" asan_ctest -E '^(e2e_test|package_test|GpuPictureTest\..*|GpuExtremeValues\..*)$'
# The real program under Xvfb draws through Mesa, where full stacks on
# every malloc are too slow for the script's timing, and the GPU picture
# and extreme-value tests draw through Mesa's llvmpipe, whose JIT deadlocks
# with them:
# memory errors and undefined behaviour only; the same code is
# leak-checked above.
ASAN_OPTIONS="detect_leaks=0:check_initialization_order=1" asan_ctest -R '^(e2e_test|GpuPictureTest\..*|GpuExtremeValues\..*)$'
