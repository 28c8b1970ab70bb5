#!/usr/bin/env bash
# Builds the program and its whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (KORVANE_SANITIZE=ON) in a build folder of its own
# and runs the suite with ctest. Every report stops the process that made it,
# and the run fails when a test fails or when any report was written at all,
# also one from a child process or from the program that a black-box test
# started, whose exit code that test might not look at.
#
# Assumes the packages are installed: those of tools/test.sh, plus clang-14
# and libclang-rt-14-dev (or nothing more with SANITIZE_CXX=g++).
#
#   SANITIZE_BUILD_DIR  build folder (default: build-asan in the repository)
#   SANITIZE_CXX        compiler (default: clang++-14; g++ works as well)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$here/build-asan}"
cxx="${SANITIZE_CXX:-clang++-14}"
jobs="$(nproc)"
start=$SECONDS

# Debug keeps Qt's inline assertions on; -O1 keeps the suite quick.
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}" \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_TESTS=ON
cmake --build "$build" -j"$jobs"
built=$SECONDS

# Reports go to files of their own (asan.<pid>, ubsan.<pid>), so that none is
# lost in output a test captures. gcc's runtime writes UBSan's to stderr
# whatever log_path says; those are found in ctest's log of all output below.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:print_stacktrace=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
# No report is suppressed: the suite runs clean, Qt's and the system's
# libraries included, so every leak found is one to look at.

# No label is left out: the packaging checks run on the sanitized build too.
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" || status=$?

found=0
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  found=$((found + 1))
  echo "=== sanitizer report ${report##*/} ==="
  cat "$report"
done
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q -E 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer' "$log"; then
  found=$((found + 1))
  echo "=== sanitizer report in the tests' output ($log) ==="
  grep -n -E -A20 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer' "$log" | head -200
fi

echo "sanitizers: $found report(s), ctest exit $status;" \
  "build $((built - start)) s, tests $((SECONDS - built)) s"
if [ "$found" -ne 0 ] || [ "$status" -ne 0 ]; then
  exit 1
fi
