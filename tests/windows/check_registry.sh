#!/usr/bin/env bash
# A placement stored by the program lands in the real registry, read back
# with Wine's own reg.exe: REG_DWORD values under HKEY_CURRENT_USER at the
# key path the old program used. And a placement that reg.exe put only in
# the user's VirtualStore, or only in HKEY_LOCAL_MACHINE's 32-bit view, as
# the old 32-bit program's redirected writes left it, is read by the program.
#   check_registry.sh WINE_RUN HELPER
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (exit $?)" >&2' ERR
wine_run="$1"
helper="$2"
[ -n "${KORVANE_WINE_TEMPLATE:-}" ] || { echo "KORVANE_WINE_TEMPLATE is not set" >&2; exit 1; }
# One prefix for the whole check, a copy of the prepared one.
# shellcheck source=tools/windows/wine-template.sh
. "$(dirname "$0")/../../tools/windows/wine-template.sh"
copy_wine_template korvane-wine-reg
# The prefix's server up first, so that every step below talks to one.
timeout 120 wine cmd /c exit >/dev/null 2>&1 || true
unset KORVANE_WINE_TEMPLATE
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d

fail() { echo "FAIL: $*" >&2; exit 1; }
reg() { timeout 120 wine reg "$@" 2>/dev/null | tr -d '\r'; }

out="$("$wine_run" "$helper" store 'SOFTWARE\ZEM\KORVAN_E\UNIT1' 120 -8 162 201 | tr -d '\r')"
[ "$out" = stored ] || fail "store: $out"
query="$(reg query 'HKCU\SOFTWARE\ZEM\KORVAN_E\UNIT1')"
echo "$query"
for expected in 'Top    REG_DWORD    0x78' 'Left    REG_DWORD    0xfffffff8' 'Width    REG_DWORD    0xa2' \
  'Height    REG_DWORD    0xc9'; do
  grep -qF "$expected" <<<"$query" || fail "reg query lacks '$expected'"
done
if reg query 'HKLM\SOFTWARE\ZEM\KORVAN_E\UNIT1' /reg:32 | grep Top >/dev/null; then
  fail "the store reached HKEY_LOCAL_MACHINE"
fi

# Placements only where the old program's writes went.
add() { # key
  for pair in Top:11 Left:22 Width:333 Height:444; do
    reg add "$1" /v "${pair%%:*}" /t REG_DWORD /d "${pair#*:}" /f "${@:2}" >/dev/null
  done
}
add 'HKCU\Software\Classes\VirtualStore\MACHINE\SOFTWARE\ZEM\KORVAN_E\UNIT2'
add 'HKLM\SOFTWARE\ZEM\KORVAN_E\UNIT3' /reg:32
for key in UNIT2 UNIT3; do
  out="$("$wine_run" "$helper" read "SOFTWARE\\ZEM\\KORVAN_E\\$key" | tr -d '\r')"
  echo "$key: $out"
  [ "$out" = "Top=11 Left=22 Width=333 Height=444" ] || fail "$key read as: $out"
done
echo "registry: stored under HKEY_CURRENT_USER, read from the VirtualStore and the 32-bit view"
