#!/usr/bin/env bash
# The one recipe for the Windows tests' Wine prefix, used by the suites
# (tools/windows/test.sh) and by the package's tests (wine-session.sh):
# makes a new 64-bit prefix at DIR (wineboot, about 13 s) with
#  - winemenubuilder off, so that Wine writes no menu entries or file
#    associations into the real home, and no offer to download Mono or
#    Gecko, whose dialog would wait for an answer;
#  - Documents, Desktop and the like as real folders of the prefix, as on
#    Windows, instead of Wine's links into the home;
#  - IPA Gothic installed and registered under the names of the MS gothic
#    faces the windows use, which Wine lacks, and Marlett, which draws the
#    buttons of the caption bars;
#  - Wine drawing the windows' frames and captions itself, as Windows does,
#    so that no window manager is needed (the windows stay X windows with
#    their captions as names).
# DISPLAY must name a running X server. Every Wine call runs under a timeout.
#   tools/windows/wine-prefix.sh DIR
set -euo pipefail
export WINEPREFIX="$1" WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine takes the Windows user's name from this.
USER="${USER:-$(id -un)}"
export USER
mkdir -p "$WINEPREFIX"
timeout --kill-after=10 180 wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1 ||
  { echo "wine-prefix: wineboot failed (see $WINEPREFIX/wineboot.log)" >&2; exit 1; }
timeout 120 wineserver -w || true

for link in "$WINEPREFIX/drive_c/users/$USER"/*; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir "$link"
  fi
done

fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for file in /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
            /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
            /usr/share/wine/fonts/marlett.ttf; do
  [ -f "$file" ] || { echo "wine-prefix: missing $file (Debian packages fonts-ipafont-gothic, fonts-wine)" >&2; exit 1; }
  cp "$file" "$fonts/"
done
# Wine lists its replacements as families of their own, so a program that
# asks for "ＭＳ ゴシック" finds that name.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
  printf '"IPAGothic (TrueType)"="ipag.ttf"\r\n"IPAPGothic (TrueType)"="ipagp.ttf"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  printf '"ＭＳ ゴシック"="IPAGothic"\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n'
  printf '"MS Gothic"="IPAGothic"\r\n"MS PGothic"="IPAPGothic"\r\n'
  printf '"MS UI Gothic"="IPAPGothic"\r\n"ＭＳ ＵＩ ゴシック"="IPAPGothic"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
  printf '"Managed"="N"\r\n\r\n'
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$WINEPREFIX/drive_c/korvane-prefix.reg"
timeout --kill-after=10 60 wine regedit /S 'C:\korvane-prefix.reg' >/dev/null 2>&1 ||
  { echo "wine-prefix: regedit failed" >&2; exit 1; }
rm -f "$WINEPREFIX/drive_c/korvane-prefix.reg"
# The registry is on disk once the server has ended.
timeout 60 wineserver -w || true
