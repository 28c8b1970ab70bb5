#!/usr/bin/env bash
# Runs the placement suite in a Wine prefix whose screen resolution is DPI
# (Wine's LogPixels, as Windows' display scaling sets it): a placement
# stored there is still GetWindowRect's pixels, and one restored is not
# scaled.
#   check_placements.sh WINE_RUN SUITE DPI
set -euo pipefail
wine_run="$1"
suite="$2"
dpi="$3"
[ -n "${KORVANE_WINE_TEMPLATE:-}" ] || { echo "KORVANE_WINE_TEMPLATE is not set" >&2; exit 1; }
# shellcheck source=tools/windows/wine-template.sh
. "$(dirname "$0")/../../tools/windows/wine-template.sh"
copy_wine_template korvane-wine-dpi
unset KORVANE_WINE_TEMPLATE
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
# Every process started after this reads the resolution at its start.
timeout 120 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
QT_QPA_PLATFORM=windows KORVANE_DPI="$dpi" "$wine_run" "$suite"
