#!/usr/bin/env bash
# Runs one Windows program under Wine (64-bit) with Qt's and MinGW's run-time DLLs
# on its path, the way ctest runs every Windows test. Always under a
# timeout: a Qt program that cannot load its platform plugin shows a modal
# box under Wine and never ends.
#   WINEPREFIX, DISPLAY        set by the caller (tools/windows/test.sh)
#   KORVANE_WINE_TEMPLATE=DIR  a prepared prefix: the program runs in a
#                              copy of its own (hard links, the registry
#                              files copied), removed afterwards, so that
#                              suites run side by side never share a
#                              registry, a %LOCALAPPDATA% or a named mutex
#   KORVANE_WINE_TIMEOUT=S     seconds before the program is killed (300)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=tools/windows/wine-template.sh
. "$here/tools/windows/wine-template.sh"
qt="${KORVANE_WINDOWS_QT:-$(bash "$here/tools/windows/qt.sh" 2>/dev/null | tail -1)}"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
WINEPATH="$(windows_path "$qt/bin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(windows_path /usr/x86_64-w64-mingw32/lib)"
QT_PLUGIN_PATH="$(windows_path "$qt/plugins")"
export WINEPATH QT_PLUGIN_PATH
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d}"
export WINEDEBUG="${WINEDEBUG:--all}"
# File names and arguments pass through the Unix locale: UTF-8, or every
# character outside ASCII turns into "?".
export LANG=C.UTF-8 LC_ALL=C.UTF-8
if [ -n "${KORVANE_WINE_TEMPLATE:-}" ]; then
  copy_wine_template korvane-wine-run
fi
run() { timeout -k 5 "${KORVANE_WINE_TIMEOUT:-300}" wine "$@"; }
# A QtTest suite's log does not reach a pipe under Wine: it is written to a
# file and shown from there.
case "$(basename "$1")" in
  *Test.exe)
    log="$(mktemp "${TMPDIR:-/tmp}/korvane-test-log.XXXXXX")"
    status=0
    run "$@" -o "$(windows_path "$log"),txt" || status=$?
    # A suite that failed without writing a line never ran: on a loaded
    # machine Wine now and then fails to start a program at all. That is
    # said, with Wine's own errors, and the suite is run once more.
    if [ "$status" -ne 0 ] && [ ! -s "$log" ]; then
      echo "wine-run: $(basename "$1") ended with $status before its first line; Wine's errors, then once more:" >&2
      status=0
      WINEDEBUG=err+all run "$@" -o "$(windows_path "$log"),txt" || status=$?
    fi
    cat "$log"
    rm -f "$log"
    [ "$status" -ne 124 ] || echo "killed after ${KORVANE_WINE_TIMEOUT:-300} s" >&2
    exit "$status"
    ;;
esac
status=0
run "$@" || status=$?
exit "$status"
