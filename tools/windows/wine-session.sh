# shellcheck shell=bash
# Sourced by the Windows tests: a private X display and a new, temporary Wine
# prefix with a home of its own for one run, so that nothing reaches the real
# home or the desktop.
#
#   wine_session_start   starts Xvfb (tools/xvfb.sh; KORVANE_WINE_OWN_DISPLAY=0
#                        keeps a set DISPLAY) and makes the prefix with the
#                        one recipe of tools/windows/wine-prefix.sh
#   wine_session_stop    ends the prefix's processes, the display, and removes
#                        the prefix (kept when KORVANE_KEEP_WINE_PREFIX=1)
#   wine_run SECONDS CMD...   one Wine call under a timeout
#   wine_path_of LINUXPATH    the Windows name of a file (Z:\...)
#   wine_user_folder          the prefix's %USERPROFILE% as a Linux path
#
# Every Wine call runs under a timeout: a program that cannot load its
# platform plugin shows a modal box and never ends.

_wine_session_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/xvfb.sh
. "$_wine_session_here/../xvfb.sh"

# The packages these tests need (installed by the Windows build command).
# shellcheck disable=SC2034 # read by the scripts that source this one
KORVANE_WINE_PACKAGES=(wine wine64 fonts-wine xvfb xauth xdotool xclip x11-utils imagemagick
  fonts-ipafont-gothic icoutils unzip binutils python3 locales procps)

WINE="${WINE:-wine}"

wine_run() {
  local seconds="$1"
  shift
  timeout --kill-after=10 "$seconds" "$WINE" "$@"
}

wine_path_of() {
  local path="$1"
  printf 'Z:%s' "${path//\//\\}"
}

wine_user_folder() {
  printf '%s/drive_c/users/%s' "$WINEPREFIX" "$(id -un)"
}

wine_session_start() {
  if [ -z "${DISPLAY:-}" ] || [ "${KORVANE_WINE_OWN_DISPLAY:-1}" != 0 ]; then
    xvfb_start
  fi
  WINE_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine.XXXXXX")"
  WINEPREFIX="$WINE_SESSION_DIR/prefix"
  # A home of its own: Wine links the Windows user's Documents, Desktop and
  # the like to folders of the home (to the home itself where they are
  # missing), and the programs would write there.
  HOME="$WINE_SESSION_DIR/home"
  mkdir -p "$HOME"
  export HOME
  # Wine hands the environment on to the Windows programs, which have no
  # such variables on Windows.
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
  # Wine's console and its file names in UTF-8.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  export WINEPREFIX WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
  # No menu entries or file types in the real home; no offer to download
  # Mono or Gecko, whose dialog would wait for an answer.
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  # Wine takes the Windows user's name from this.
  USER="${USER:-$(id -un)}"
  export USER
  bash "$_wine_session_here/wine-prefix.sh" "$WINEPREFIX"
}

wine_session_stop() {
  if [ -n "${WINE_SESSION_DIR:-}" ] && [ -d "$WINE_SESSION_DIR" ]; then
    timeout 30 wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    if [ "${KORVANE_KEEP_WINE_PREFIX:-0}" = 1 ]; then
      echo "Wine prefix kept: $WINEPREFIX"
    else
      rm -rf "$WINE_SESSION_DIR"
    fi
  fi
  xvfb_stop
}
