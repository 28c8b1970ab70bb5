#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian: installs what it needs,
# makes sure Qt for Windows is in the cache (tools/windows/qt.sh), then
# cross-builds korvane.exe, korvane-cli.exe and the test suites from the same
# CMake files into build-windows/ (BUILD_DIR to choose another folder).
#   KORVANE_BUILD_TESTS=OFF   the programs only
#   KORVANE_WERROR=ON         every compiler warning an error (CI)
#   KORVANE_JOBS=N            parallel jobs (default: the machine's cores, at most 8)
#   KORVANE_BUILD_TYPE=T      CMake build type (Release: no debug information,
#                             a quarter less compile time than RelWithDebInfo)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
. "$here/tools/deps.sh"
ensure_debian_packages "${KORVANE_WINDOWS_BUILD_PACKAGES[@]}"

qt="$(bash "$here/tools/windows/qt.sh" | tail -1)"
# The build runs one program of its own under Wine (the sample save maker):
# in a Wine prefix of its own, never the user's ~/.wine.
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine-build.XXXXXX")"
  export WINEPREFIX
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
fi
export KORVANE_WINDOWS_QT="$qt"
build="${BUILD_DIR:-$here/build-windows}"
cores="$(nproc)"
jobs="${KORVANE_JOBS:-$((cores < 8 ? cores : 8))}"

"$qt/bin/qt-cmake" -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KORVANE_BUILD_TYPE:-Release}" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/tools/windows/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/tools/windows/wine-run.sh" \
  -DKORVANE_BUILD_TESTS="${KORVANE_BUILD_TESTS:-ON}" -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}" >/dev/null
cmake --build "$build" --parallel "$jobs"
echo "windows: built $build/korvane.exe and $build/korvane-cli.exe"
