#!/usr/bin/env bash
# Makes sure Qt 6.4 for 64-bit Windows is in the cache and prints its prefix
# (the folder whose bin/qt-cmake configures the program) as the last line.
#
# Qt is built once from Debian's own qt6-base source package (the version of
# the installed Qt, whose moc, rcc and uic are the host tools) with the MinGW
# cross compiler, into
#   ${XDG_CACHE_HOME:-~/.cache}/korvane/windows-qt/qt-<version>-mingw-x86_64-<key hash>/
# The key is the source version, the compiler's version, the host tools'
# version, the generator, the toolchain file and the configure options: a
# change of any of them is another folder, so another build. A folder counts
# only when its marker file, written as the very last step, holds the key.
#
# A packed Qt of the same key (a seed, as ../shared/windows-qt/ beside the
# repository holds for small CI machines) is unpacked instead of building when
# the machine has fewer than 8 cores and the seed's key is exactly this one
# (its file KEY, byte for byte; sha256sum KEY begins with the folder's hash).
#   KORVANE_WINDOWS_QT_SEED=DIR        where a seed is looked for (folder with
#                                      KEY, SHA256SUMS and the .tar.xz)
#   KORVANE_WINDOWS_QT_FROM=auto|seed|source
#                                      auto: the rule above; seed: the seed
#                                      whatever the cores (its key must still
#                                      match); source: always build
#   KORVANE_QT_JOBS=N                  parallel jobs of the Qt build (nproc)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
toolchain="$here/tools/windows/mingw-w64-x86_64.cmake"

# Nothing but these options, in this order: they are part of the key.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=ON -DINPUT_openssl=no -DFEATURE_opengl=ON -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=ON -DFEATURE_tabletevent=OFF
)

log() { echo "windows-qt: $*" >&2; }

package_version() { dpkg-query -W -f='${Version}' "$1"; }

# The key's text from its parts: source version, compiler version, host Qt
# version, generator, toolchain lines (comments and blank lines left out) and
# options, one part a line.
key_text() { # source compiler host generator toolchain-text options...
  local source="$1" compiler="$2" host="$3" generator="$4" toolchain_text="$5"
  shift 5
  printf 'source qt6-base %s\ncompiler gcc-mingw-w64-x86-64-posix %s\nhost-tools qt %s\ngenerator %s\n' \
    "$source" "$compiler" "$host" "$generator"
  printf 'toolchain %s\n' "$(printf '%s\n' "$toolchain_text" | sha256sum | cut -c1-64)"
  printf 'options %s\n' "$*"
}

toolchain_lines() { grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$@"; }

source_version="$(package_version qt6-base-dev)"
host_version="${source_version%%+*}"
host_version="${host_version#*:}"
compiler_version="$(package_version g++-mingw-w64-x86-64-posix)"
[ "$compiler_version" = "$(package_version gcc-mingw-w64-x86-64-posix)" ] || {
  log "the MinGW gcc and g++ packages differ in version"
  exit 1
}
key="$(key_text "$source_version" "$compiler_version" "$host_version" Ninja \
  "$(toolchain_lines "$toolchain")" "${qt_options[*]}")"
key_hash="$(printf '%s\n' "$key" | sha256sum | cut -c1-16)"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/korvane/windows-qt"
prefix="$cache/qt-$host_version-mingw-x86_64-$key_hash"
marker="$prefix/korvane-qt.key"

if [ -f "$marker" ] && [ "$(cat "$marker")" = "$key" ]; then
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi

# Unpacks the seed when the rule allows it and its key is ours; says whether it did.
try_seed() {
  local from="${KORVANE_WINDOWS_QT_FROM:-auto}" seed="${KORVANE_WINDOWS_QT_SEED:-$here/../shared/windows-qt}"
  case "$from" in
    source) return 1 ;;
    auto) [ "$(nproc)" -lt 8 ] || { log "$(nproc) cores: building from source"; return 1; } ;;
    seed) ;;
    *) log "KORVANE_WINDOWS_QT_FROM must be auto, seed or source"; exit 1 ;;
  esac
  local archive="$seed/qt-$host_version-mingw-x86_64.tar.xz"
  if [ ! -f "$seed/KEY" ] || [ ! -f "$seed/SHA256SUMS" ] || [ ! -f "$archive" ]; then
    log "no seed in $seed"
    [ "$from" = seed ] && exit 1
    return 1
  fi
  # The seed's KEY is its key's text exactly as composed here, one part a
  # line, ending in one newline: compared byte for byte.
  if ! cmp -s <(printf '%s\n' "$key") "$seed/KEY"; then
    log "the seed in $seed has another key; building from source"
    diff <(printf '%s\n' "$key") "$seed/KEY" >&2 || true
    [ "$from" = seed ] && exit 1
    return 1
  fi
  (cd "$seed" && sha256sum --quiet -c SHA256SUMS) || { log "the seed's checksum does not match"; exit 1; }
  log "unpacking the seed $archive"
  tar -xJf "$archive" -C "$prefix"
  return 0
}

rm -rf "$prefix"
mkdir -p "$prefix"
if ! try_seed; then
  work="$cache/build-$key_hash"
  rm -rf "$work"
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
  # Debian's source package, through a private apt setup: the machine's own
  # sources stay as they are and no root is needed.
  printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s bookworm main\n' \
    "${KORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}" >"$work/apt/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o Debug::NoLocking=1
    -o APT::Get::List-Cleanup=0)
  # As root, apt would hand the download to its own user, who cannot write here.
  [ "$(id -u)" -ne 0 ] || apt_options+=(-o APT::Sandbox::User=root)
  log "fetching Debian's qt6-base $source_version source"
  apt-get -qq "${apt_options[@]}" update
  (cd "$work/src" && apt-get -qq "${apt_options[@]}" source --download-only "qt6-base=$source_version")
  (cd "$work/src" && dpkg-source --no-check -x qt6-base_*.dsc qt6-base >/dev/null)
  jobs="${KORVANE_QT_JOBS:-$(nproc)}"
  log "configuring"
  start=$SECONDS
  cmake -S "$work/src/qt6-base" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log" >&2; exit 1; }
  log "configured in $((SECONDS - start)) s; building with $jobs jobs"
  start=$SECONDS
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
  log "built in $((SECONDS - start)) s"
  cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -40 "$work/install.log" >&2; exit 1; }
  rm -rf "$work"
fi
# Last step: the marker that makes the folder count.
printf '%s\n' "$key" >"$marker.tmp"
mv "$marker.tmp" "$marker"
log "ready: $prefix"
echo "$prefix"
