#!/usr/bin/env bash
# Makes a new Wine prefix at DIR for the Windows tests: initialised once
# (wineboot, about 13 s), with winemenubuilder off so that Wine writes no
# menu entries or file associations into the real home, and IPA Gothic
# registered under the names of the MS gothic faces the windows use, which
# Wine does not have. DISPLAY must name a running X server.
#   tools/windows/wine-prefix.sh DIR
set -euo pipefail
export WINEPREFIX="$1"
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1
# The MS gothic faces, as IPA Gothic under their names.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf "$fonts/"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
  printf '"IPAGothic (TrueType)"="ipag.ttf"\r\n"IPAPGothic (TrueType)"="ipagp.ttf"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  printf '"ＭＳ ゴシック"="IPAGothic"\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n'
  printf '"MS Gothic"="IPAGothic"\r\n"MS PGothic"="IPAPGothic"\r\n'
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$WINEPREFIX/fonts.reg"
wine regedit /S "Z:${WINEPREFIX//\//\\}\\fonts.reg" >/dev/null 2>&1
# The registry is on disk once the server has ended.
wineserver -w
