#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (-fsanitize=fuzzer,
# address,undefined; the libraries with fuzzer-no-link) in a build folder of
# their own and runs each for a bounded time on a copy of its starting corpus,
# so the repository is never changed. Fails when any target finds a crash, a
# sanitizer report, a leak, a hang or a mismatch against its model; the input
# that showed it is kept under the build folder's fuzz-artifacts/.
#
# Assumes the packages are installed: those of tools/test.sh, plus clang-14
# and libclang-rt-14-dev.
#
#   FUZZ_SECONDS    seconds per target (default 30); the in-memory hive parser
#                   target (RegistryHiveParseFuzzer, tens of thousands of runs a
#                   second) gets three times that, the history's records and
#                   listing (SaveHistoryFuzzer) the same as the others
#   FUZZ_BUILD_DIR  build folder (default: build-fuzz in the repository)
#   FUZZ_TARGETS    targets to run, blank-separated (default: all)
#   FUZZ_CXX        compiler (default: clang++-14)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
cxx="${FUZZ_CXX:-clang++-14}"
start=$SECONDS

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF \
  -DKORVANE_BUILD_FUZZERS=ON -DKORVANE_SANITIZE=ON
cmake --build "$build" -j"$(nproc)" --target fuzzers

export ASAN_OPTIONS="halt_on_error=1:print_stacktrace=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
# Corpus copies and the targets' temporary files, on tmpfs where there is one
# (SaveImageFuzzer saves and loads a file); removed at the end whatever happens.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="$(mktemp -d "$shm/korvane-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"

targets="${FUZZ_TARGETS:-$(cd "$here/tests/fuzz" && find . -maxdepth 1 -name '*Fuzzer.cpp' | sed 's|^\./||; s/\.cpp$//' | LC_ALL=C sort)}"
passed=0
failed=0
summary=()
for target in $targets; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  if [ -d "$here/tests/fuzz/corpus/$target" ]; then
    cp -r "$here/tests/fuzz/corpus/$target/." "$corpus/"
  fi
  turn=$seconds
  [ "$target" = RegistryHiveParseFuzzer ] && turn=$((seconds * 3))
  echo "=== $target: ${turn} s ==="
  status=0
  "$build/tests/fuzz/$target" -max_total_time="$turn" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" \
    > "$work/$target.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target.log")
  units=$(find "$corpus" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    line="$target: passed, ${runs:-?} executions (${rate:-?}/s), corpus $units"
  else
    failed=$((failed + 1))
    # What the target said about the input, and where that input is kept.
    grep -E -A30 'MISMATCH|ERROR: |runtime error:|SUMMARY:' "$work/$target.log" | head -80 || true
    grep -E 'Test unit written to' "$work/$target.log" || true
    line="$target: FAILED (exit $status) after ${runs:-?} executions"
  fi
  echo "$line"
  summary+=("$line")
done

echo "=== fuzzing: $((SECONDS - start)) s in all ==="
printf '%s\n' "${summary[@]}"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
