#!/usr/bin/env bash
# Builds the program with its test suite and runs the whole suite with ctest.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/tools/deps.sh"
ensure_debian_packages "${KORVANE_BUILD_PACKAGES[@]}" \
  xvfb xauth xdotool x11-utils imagemagick dbus at-spi2-core gir1.2-atspi-2.0 python3 python3-gi \
  desktop-file-utils appstream dpkg-dev file \
  shared-mime-info gtk-update-icon-cache libfile-mimeinfo-perl xdg-utils libglib2.0-bin librsvg2-bin \
  clang-format-14 clang-tidy-14 jq \
  btrfs-progs xfsprogs inotify-tools

# The fault tests mount btrfs, XFS and ext4 on loop devices (btrfs-progs,
# xfsprogs) and swap folders as a write's steps happen (inotify-tools).
# They run another local user's moves as a real unprivileged user
# (root ignores permissions); made once, with no home and no login.
test_users=(korvane-test-a korvane-test-b)
for user in "${test_users[@]}"; do
  if ! id -u "$user" >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" useradd -M -r -s /usr/sbin/nologin "$user"
  fi
done

# KORVANE_WERROR=ON (as CI sets it) makes every compiler warning an error.
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=ON \
  -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}"
cmake --build "$here/build" -j"$(nproc)"
ctest --test-dir "$here/build" --output-on-failure -j"$(nproc)"
