#!/usr/bin/env bash
# Builds the Windows programs and their tests (tools/windows/build.sh) and
# runs them under Wine through ctest: every unit suite that is not about a
# Linux-only piece, the Windows parts' own suites (tests/windows) and the
# command-line tool's table against korvane-cli.exe.
#
# Each run has a new Wine prefix of its own in a temporary folder
# (winemenubuilder off, so Wine writes no menu entries or file associations
# into the real home) and its own Xvfb display: Wine needs an X display even
# for Qt's offscreen platform. IPA Gothic is registered in the prefix under
# the names of the MS gothic faces, which Wine lacks.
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
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEDEBUG=-all
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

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
