# shellcheck shell=bash
# Sourced by the run and test commands: installs the Debian packages that are
# missing (apt-get; sudo when not root), and nothing when all are there.
ensure_debian_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs.
# Qt's own Japanese texts come from qt6-translations-l10n; lrelease, which
# compiles the command-line tool's messages, from qt6-l10n-tools; its manual
# page is made by help2man; qt6-base-private-dev lets the windows' face names
# name the installed gothic directly, which keeps start-up quick; the content
# hash of kept versions is xxHash's XXH3-128, from libxxhash-dev's one header.
# shellcheck disable=SC2034 # read by the scripts that source this one
KORVANE_BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev
  qt6-qpa-plugins qt6-translations-l10n qt6-l10n-tools help2man fonts-ipafont-gothic libxxhash-dev)

# What the Windows build and its tests under Wine need (tools/windows/):
# the MinGW-w64 cross compiler with POSIX threads, Ninja, dpkg-source for
# Qt's Debian source package, the installed Qt's host tools, Wine in Xvfb,
# xxHash's header (the Windows build sees only that one), and IPA Gothic, which the tests register under the MS gothic faces' names.
KORVANE_WINDOWS_BUILD_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev dpkg-dev xz-utils ca-certificates qt6-base-dev
  qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n wine wine64 xvfb xauth fonts-ipafont-gothic
  libxxhash-dev)

# What packing the Windows programs needs: NSIS for the installer, zip, the
# MinGW binutils (objdump follows the DLLs, strip), the MinGW compiler (it
# knows where its run-time DLLs are) and Qt's Japanese texts.
KORVANE_WINDOWS_PACK_PACKAGES=(nsis zip binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix
  qt6-translations-l10n)
# The Windows build packs what it built.
KORVANE_WINDOWS_BUILD_PACKAGES+=("${KORVANE_WINDOWS_PACK_PACKAGES[@]}")
# The console and open dialog checks drive Wine's windows from Linux and
# take their pictures.
KORVANE_WINDOWS_BUILD_PACKAGES+=(python3 xdotool imagemagick)
