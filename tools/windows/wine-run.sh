#!/usr/bin/env bash
# Runs one Windows program under Wine (64-bit) with Qt's and MinGW's run-time DLLs
# on its path, the way ctest runs every Windows test. Always under a
# timeout: a Qt program that cannot load its platform plugin shows a modal
# box under Wine and never ends.
#   WINEPREFIX, DISPLAY        set by the caller (tools/windows/test.sh)
#   KORVANE_WINE_TIMEOUT=S     seconds before the program is killed (300)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
qt="${KORVANE_WINDOWS_QT:-$(bash "$here/tools/windows/qt.sh" 2>/dev/null | tail -1)}"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(windows_path "$qt/bin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(windows_path /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH="$(windows_path "$qt/plugins")"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec timeout -k 5 "${KORVANE_WINE_TIMEOUT:-300}" wine "$@"
