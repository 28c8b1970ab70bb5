#!/usr/bin/env bash
# Refreshes the pictures of the four windows and the open dialog in docs/
# (selection.png, open-dialog.png, editor-characters.png, editor-mecha.png,
# about.png) from the real program:
# builds it, runs the black-box scenario four_windows under Xvfb with a window
# manager, so that the pictures show the window frames, and copies what it
# saved. The sample save is loaded from /tmp/KORVANE/game/save1.fts, the path
# the status bar then shows.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/tools/deps.sh"
ensure_debian_packages "${KORVANE_BUILD_PACKAGES[@]}" \
  xvfb xdotool x11-utils imagemagick dbus at-spi2-core gir1.2-atspi-2.0 python3 python3-gi openbox

build="${KORVANE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build"
cmake --build "$build" -j"$(nproc)" --target korvane sample_save

shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
KORVANE="$build/korvane" KORVANE_SAMPLE="$build/save1.fts" KORVANE_SHOTS="$shots" \
  KORVANE_WINDOW_MANAGER=openbox KORVANE_BLACKBOX_WORK=/tmp/KORVANE \
  /usr/bin/python3 "$here/tests/blackbox/run_scenario.py" "$here/tests/blackbox/scenario_four_windows.py"
for name in selection open-dialog editor-characters editor-mecha about; do
  cp "$shots/$name.png" "$here/docs/$name.png"
done
echo "Refreshed docs/selection.png, docs/open-dialog.png, docs/editor-characters.png, docs/editor-mecha.png, docs/about.png"
