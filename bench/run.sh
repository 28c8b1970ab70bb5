#!/usr/bin/env bash
# Builds the benchmarks (Release, benchmarks on, tests off), runs them all and
# prints the table: each measure beside its limit on this machine, measured in
# the same run, with the ratio and the target. The 1 GiB file case needs about
# 3 GiB free in the temporary folder (KORVANE_BENCH_DIR, else $TMPDIR or /tmp);
# its files are removed afterwards; the 512 MiB set row needs about 7 GiB
# there. Under Xvfb, when it is installed, start-up
# is measured on the xcb platform as well. With KORVANE_WINDOWS_BUILD naming a
# Windows build, korvane-cli.exe set and korvane.exe's start-up are measured
# under Wine too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/tools/deps.sh"
ensure_debian_packages "${KORVANE_BUILD_PACKAGES[@]}" libbenchmark-dev python3 xvfb

build="${KORVANE_BENCH_BUILD:-$here/build-bench}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DKORVANE_BUILD_BENCHMARKS=ON -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_accessors bench_compare bench_files bench_startup bench_windows bench_cli \
  bench_history >/dev/null

work="$(mktemp -d)"
# shellcheck source=tools/xvfb.sh
. "$here/tools/xvfb.sh"
# Called by the trap alone.
# shellcheck disable=SC2317
cleanup() {
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

tmp="${KORVANE_BENCH_DIR:-${TMPDIR:-/tmp}}"
free_kib="$(df -Pk "$tmp" | awk 'NR == 2 { print $4 }')"
if [ "$free_kib" -lt $((3 * 1024 * 1024 + 256 * 1024)) ]; then
  echo "Less than 3.25 GiB free in $tmp: the 1 GiB file case is left out." >&2
  files_filter='--benchmark_filter=files/(28KiB|64MiB)'
else
  files_filter='--benchmark_filter=files/'
fi
# korvane-cli set of 512 MiB keeps the save, its .BAK, two versions and the
# two references' three copies each at once, with one more of each being
# written: about 7 GiB. Without that room the row is left out.
if [ "$free_kib" -lt $((7 * 1024 * 1024)) ]; then
  echo "Less than 7 GiB free in $tmp: the 512 MiB set row is left out." >&2
  cli_filter='--benchmark_filter=cli/(show_28KiB|set/(28KiB|1MiB|16MiB|64MiB|256MiB)/)'
else
  cli_filter='--benchmark_filter=cli/'
fi
export KORVANE_BENCH_DIR="$tmp"

# A private X server for the xcb start-up rows, on a display number it picks;
# without one those rows are left out.
if ! command -v Xvfb >/dev/null || ! xvfb_start; then
  unset DISPLAY
fi

bin="$build/bench"
# Each benchmark's own report goes to a log, shown only when one fails.
run_bench() {
  "$@" >/dev/null 2>>"$work/log" || { cat "$work/log" >&2; echo "failed: $*" >&2; exit 1; }
}
echo "Running the benchmarks (about five minutes)..." >&2
run_bench "$bin/bench_accessors" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_out="$work/accessors.json"
run_bench "$bin/bench_compare" --benchmark_repetitions=9 --benchmark_out="$work/compare.json"
run_bench "$bin/bench_windows" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_out="$work/windows.json"
run_bench "$bin/bench_startup" --benchmark_out="$work/startup.json"
run_bench "$bin/bench_files" "$files_filter" --benchmark_out="$work/files.json"
run_bench "$bin/bench_cli" "$cli_filter" --benchmark_out="$work/cli.json"
run_bench "$bin/bench_history" --benchmark_out="$work/history.json"

python3 "$here/bench/table.py" "$work"/accessors.json "$work"/compare.json "$work"/files.json "$work"/startup.json "$work"/windows.json \
  "$work"/cli.json "$work"/history.json

# korvane-cli.exe set under Wine, against three `cmd /c copy` under the same
# Wine, and korvane.exe's start-up against the bare label shipped alike: only
# with a Windows build (tools/windows/build.sh) named in KORVANE_WINDOWS_BUILD.
if [ -n "${KORVANE_WINDOWS_BUILD:-}" ]; then
  echo "Under Wine:"
  bash "$here/bench/wine-set.sh" "$KORVANE_WINDOWS_BUILD"
  bash "$here/bench/wine-startup.sh" "$KORVANE_WINDOWS_BUILD"
fi
