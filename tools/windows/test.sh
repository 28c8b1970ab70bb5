#!/usr/bin/env bash
# Builds the Windows programs and their tests (tools/windows/build.sh) and
# runs them under Wine through ctest: every unit suite that is not about a
# Linux-only piece, the Windows parts' own suites (tests/windows) and the
# command-line tool's table against korvane-cli.exe.
#
# Each run has a new Wine prefix of its own in a temporary folder, made by
# the one recipe of tools/windows/wine-prefix.sh, and its own Xvfb display
# (tools/xvfb.sh): Wine needs an X display even for Qt's offscreen platform.
#   KORVANE_JOBS=N   parallel build jobs and ctest jobs (default: cores, at most 8)
#   extra arguments go to ctest (e.g. -R Registry)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
. "$here/tools/deps.sh"
ensure_debian_packages "${KORVANE_WINDOWS_BUILD_PACKAGES[@]}"
build="${BUILD_DIR:-$here/build-windows}"
cores="$(nproc)"
jobs="${KORVANE_JOBS:-$((cores < 8 ? cores : 8))}"

start=$SECONDS
KORVANE_JOBS="$jobs" BUILD_DIR="$build" bash "$here/tools/windows/build.sh"
echo "windows: build took $((SECONDS - start)) s"
KORVANE_WINDOWS_QT="$(bash "$here/tools/windows/qt.sh" 2>/dev/null | tail -1)"
export KORVANE_WINDOWS_QT

run="$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine-test.XXXXXX")"
export WINEPREFIX="$run/prefix"
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEDEBUG=-all
# shellcheck source=tools/xvfb.sh
. "$here/tools/xvfb.sh"
# Called by the trap alone.
# shellcheck disable=SC2317
cleanup() {
  wineserver -k 2>/dev/null || true
  xvfb_stop
  rm -rf "$run"
}
trap cleanup EXIT
# A display of our own, on a number Xvfb picks.
xvfb_start

start=$SECONDS
bash "$here/tools/windows/wine-prefix.sh" "$WINEPREFIX"
echo "windows: Wine prefix ready in $((SECONDS - start)) s"

# Every suite in a copy of this prefix (see wine-run.sh).
export KORVANE_WINE_TEMPLATE="$WINEPREFIX"
# korvane-cli.exe is compared with the Linux program where one is built
# (.ci/run builds it first).
if [ -z "${KORVANE_LINUX_CLI:-}" ] && [ -x "$here/build/korvane-cli" ]; then
  export KORVANE_LINUX_CLI="$here/build/korvane-cli"
fi
start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@" || status=$?
echo "windows: tests took $((SECONDS - start)) s"
exit "$status"
