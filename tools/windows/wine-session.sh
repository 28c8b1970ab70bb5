# Sourced by the Windows tests: a private X display and a new, temporary Wine
# prefix with a home of its own for one run, so that nothing reaches the real
# home or the desktop.
#
#   wine_session_start   starts Xvfb (KORVANE_WINE_OWN_DISPLAY=0 keeps a set
#                        DISPLAY), makes the prefix (wineboot) with real
#                        Documents and Desktop folders, registers a Japanese
#                        gothic under the Windows face names and lets Wine
#                        draw the window frames itself
#   wine_session_stop    ends the prefix's processes, the display, and removes
#                        the prefix (kept when KORVANE_KEEP_WINE_PREFIX=1)
#   wine_run SECONDS CMD...   one Wine call under a timeout
#   wine_path_of LINUXPATH    the Windows name of a file (Z:\...)
#   wine_user_folder          the prefix's %USERPROFILE% as a Linux path
#
# Every Wine call runs under a timeout: a program that cannot load its
# platform plugin shows a modal box and never ends.

# The packages these tests need (installed by the Windows build command).
KORVANE_WINE_PACKAGES=(wine wine64 fonts-wine xvfb xauth xdotool xclip x11-utils imagemagick
  fonts-ipafont-gothic icoutils unzip binutils python3)

WINE="${WINE:-wine}"

wine_run() {
  local seconds="$1"
  shift
  timeout --kill-after=10 "$seconds" "$WINE" "$@"
}

wine_path_of() {
  printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"
}

wine_user_folder() {
  printf '%s/drive_c/users/%s' "$WINEPREFIX" "$(id -un)"
}

_wine_display_start() {
  local fd_file
  fd_file="$(mktemp)"
  # -displayfd: Xvfb picks a free display and tells which.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  WINE_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$fd_file" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$fd_file"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
}

# The Windows names of the game's faces and the Windows fallback for
# Japanese text, all answered by IPA Gothic: P for the proportional ones.
_wine_configure() {
  # Documents, Desktop and the like as real folders of the prefix, as on
  # Windows, instead of Wine's links to the (session's) home.
  local link
  for link in "$(wine_user_folder)"/*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir "$link"
    fi
  done
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" file reg
  mkdir -p "$fonts"
  # Marlett draws the buttons of the caption bars Wine draws itself.
  for file in /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
              /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
              /usr/share/wine/fonts/marlett.ttf; do
    if [ ! -f "$file" ]; then
      echo "missing $file (Debian packages fonts-ipafont-gothic, fonts-wine)" >&2
      return 1
    fi
    cp "$file" "$fonts/"
  done
  reg="$WINEPREFIX/drive_c/korvane-fonts.reg"
  # Wine's replacements are listed as families of their own, so a program
  # that asks for "ＭＳ ゴシック" finds that name.
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    printf '"ＭＳ ゴシック"="IPAGothic"\r\n'
    printf '"ＭＳ Ｐゴシック"="IPAPGothic"\r\n'
    printf '"MS Gothic"="IPAGothic"\r\n'
    printf '"MS PGothic"="IPAPGothic"\r\n'
    printf '"MS UI Gothic"="IPAPGothic"\r\n'
    printf '"ＭＳ ＵＩ ゴシック"="IPAPGothic"\r\n'
    printf '\r\n'
    # Wine draws the windows' frames and captions itself, as Windows does,
    # and no window manager is needed; the windows stay X windows with their
    # captions as names.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
    printf '"Managed"="N"\r\n'
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  wine_run 60 regedit /S 'C:\korvane-fonts.reg'
  rm -f "$reg"
}

wine_session_start() {
  [ -n "${DISPLAY:-}" ] && [ "${KORVANE_WINE_OWN_DISPLAY:-1}" = 0 ] || _wine_display_start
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
  export USER="${USER:-$(id -un)}"
  wine_run 180 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; return 1; }
  timeout 120 wineserver -w || true
  _wine_configure
  timeout 60 wineserver -w || true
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
  if [ -n "${WINE_XVFB_PID:-}" ]; then
    kill "$WINE_XVFB_PID" 2>/dev/null || true
    wait "$WINE_XVFB_PID" 2>/dev/null || true
    WINE_XVFB_PID=
  fi
}
