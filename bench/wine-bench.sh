# shellcheck shell=bash
# Sourced by the benchmarks under Wine (wine-set.sh, wine-startup.sh): the
# one way they set Wine up.
#
#   wine_bench_start NAME   makes the run's folder "$work" (named after NAME,
#                           in KORVANE_BENCH_DIR, else TMPDIR or /tmp) with a
#                           Wine prefix of its own made by the test recipe
#                           (tools/windows/wine-prefix.sh), starts a private
#                           Xvfb and one Wine server for the whole run, so
#                           that no start pays for starting it; everything
#                           goes again when the script ends.

# The repository, from where this file stands.
wine_bench_repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

wine_bench_start() {
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
  work="$(mktemp -d "${KORVANE_BENCH_DIR:-${TMPDIR:-/tmp}}/korvane-$1.XXXXXX")"
  export WINEPREFIX="$work/prefix"
  # shellcheck source=tools/xvfb.sh
  . "$wine_bench_repo/tools/xvfb.sh"
  trap wine_bench_stop EXIT
  xvfb_start
  bash "$wine_bench_repo/tools/windows/wine-prefix.sh" "$WINEPREFIX" >/dev/null 2>&1
  wineserver -p
}

# Called by the trap alone.
# shellcheck disable=SC2317
wine_bench_stop() {
  wineserver -k 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
