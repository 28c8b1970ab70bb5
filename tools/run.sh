#!/usr/bin/env bash
# Builds the program and starts it. A sample save lands in ~/KORVANE/save1.fts
# (never over a file already there), and the program starts in that folder,
# where its open dialog looks first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/tools/deps.sh"
ensure_debian_packages "${KORVANE_BUILD_PACKAGES[@]}"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cmake --build "$here/build" -j"$(nproc)"

saves="$HOME/KORVANE"
mkdir -p "$saves"
if [ ! -e "$saves/save1.fts" ]; then
  cp "$here/build/save1.fts" "$saves/save1.fts"
  echo "A sample save is at $saves/save1.fts"
fi
cd "$saves"
exec "$here/build/korvane"
