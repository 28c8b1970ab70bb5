#!/usr/bin/env bash
# Tests the Windows programs as they are shipped, under Wine, unattended:
#   1. the portable zip, from Linux: exactly the programs and what they need,
#      and both programs' icon, manifest and version information;
#   2. in a new Wine prefix (in Xvfb, every Wine call under a timeout):
#      the installer run silently (/S): files, Start-menu entry, "Open with"
#      entry and uninstall entry in place, the extension's default untouched;
#      the zip's korvane-cli.exe runs from its own folder;
#      the installed korvane.exe driven from outside (tests/wine/wine_blackbox.py:
#      an edit written, the .BAK and the history, a refused second start,
#      placements in the registry) with pictures of its windows;
#      the uninstaller run silently: nothing of the program left, the user's
#      saves, history and settings still there.
# Exits non-zero when anything fails.
#
# usage: tools/windows/test-package.sh [WINDOWS_BUILD_DIR]
#   WINDOWS_BUILD_DIR  the cross-built tree (default build-windows; made by
#                      tools/windows/build.sh when missing); its
#                      windows_package target is built first
#   KORVANE_WINDOWS_SHOTS=DIR  where the pictures go (default
#                      WINDOWS_BUILD_DIR/wine-shots)
#   KORVANE_WINDOWS_REFRESH_DOCS=1  a passing run copies them into docs/
#                      (windows-selection.png, windows-open-dialog.png,
#                      windows-editor-characters.png, windows-editor-mecha.png)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
. "$here/tools/deps.sh"
. "$here/tools/windows/wine-session.sh"
ensure_debian_packages "${KORVANE_WINDOWS_PACK_PACKAGES[@]}" "${KORVANE_WINE_PACKAGES[@]}"

build="${1:-$here/build-windows}"
# Built first where nothing is built yet.
[ -f "$build/CMakeCache.txt" ] || BUILD_DIR="$build" bash "$here/tools/windows/build.sh"
build="$(cd "$build" && pwd)"
shots="${KORVANE_WINDOWS_SHOTS:-$build/wine-shots}"
cmake --build "$build" --target windows_package
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="korvane-$version-windows-x64"
zip="$build/packages/$name.zip"
setup="$build/packages/$name-setup.exe"

work="$(mktemp -d "${TMPDIR:-/tmp}/korvane-package-test.XXXXXX")"
failed=0
cleanup() {
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
  failures=$((failures + 1))
}

# Each part's PASS line only when that part found nothing.
section() {
  echo "== $*"
  section_start=$failures
}

pass() {
  [ "$failures" -eq "$section_start" ] && echo "PASS: $*"
  return 0
}

section "the portable zip"
unzip -q "$zip" -d "$work/zip"
[ "$(ls "$work/zip")" = "$name" ] || fail "the zip's top folder is not $name: $(ls "$work/zip")"
python3 "$here/tests/wine/check_programs.py" "$work/zip/$name" "$version" || fail "the zip's folder"
(cd "$work/zip/$name" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/zip-files.txt"

section "a new Wine prefix"
wine_session_start
profile="$(wine_user_folder)"
user="$(basename "$profile")"
programs="$profile/AppData/Local/Programs/KORVANE"
programs_win="C:\\users\\$user\\AppData\\Local\\Programs\\KORVANE"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KORVANE ～since 2047～.lnk"

# A registry key as text: exported by Wine's reg (UTF-16), read as UTF-8.
reg_text() {
  rm -f "$work/key.reg"
  wine_run 60 reg export "$1" "$(wine_path_of "$work/key.reg")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r'
}

reg_has_key() {
  wine_run 60 reg query "$1" >/dev/null 2>&1
}

expect_in_key() { # key line...
  local key="$1" text line
  shift
  if ! text="$(reg_text "$key")"; then
    fail "no registry key $key"
    return
  fi
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$text" || fail "$key lacks $line (holds: $text)"
  done
}

# Another program's association of .fts, which install and removal leave alone.
wine_run 60 reg add 'HKCU\Software\Classes\.fts' /ve /d Other.fts.1 /f >/dev/null

section "the installer, silently"
wine_run 300 "$setup" /S || fail "the installer ended with $?"
timeout 120 wineserver -w || true
if [ -d "$programs" ]; then
  (cd "$programs" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed-files.txt"
  { cat "$work/zip-files.txt"; echo uninstall.exe; } | LC_ALL=C sort >"$work/expected-files.txt"
  diff -u "$work/expected-files.txt" "$work/installed-files.txt" ||
    fail "the installed files are not the zip's and the uninstaller"
  while IFS= read -r file; do
    cmp -s "$work/zip/$name/$file" "$programs/$file" || fail "the installed $file is not the zip's"
  done <"$work/zip-files.txt"
else
  fail "nothing installed in $programs"
fi
if [ -f "$shortcut" ]; then
  # The link names the program as target and as icon (UTF-16 strings).
  links="$(iconv -f UTF-16LE -t UTF-8 -c <"$shortcut" | tr -c '[:print:]' '\n' | grep -ci 'KORVANE\\korvane.exe' || true)"
  [ "$links" -ge 1 ] || fail "the Start-menu entry does not name korvane.exe"
  strings -e l "$shortcut" | grep -i 'Programs\\KORVANE\\korvane.exe' >/dev/null ||
    fail "the Start-menu entry's target is not the installed korvane.exe"
else
  fail "no Start-menu entry: $shortcut"
fi
app_key='HKEY_CURRENT_USER\Software\Classes\Applications\korvane.exe'
expect_in_key "$app_key" \
  "[$app_key\\shell\\open\\command]" \
  "@=\"\\\"${programs_win//\\/\\\\}\\\\korvane.exe\\\" \\\"%1\\\"\"" \
  "[$app_key\\DefaultIcon]" \
  "@=\"${programs_win//\\/\\\\}\\\\korvane.exe,0\"" \
  '"FriendlyAppName"="KORVANE ～since 2047～"' \
  '".fts"=""'
expect_in_key 'HKEY_CURRENT_USER\Software\Classes\.fts' \
  '@="Other.fts.1"' \
  '[HKEY_CURRENT_USER\Software\Classes\.fts\OpenWithList\korvane.exe]'
uninstall_key='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANE'
expect_in_key "$uninstall_key" \
  '"DisplayName"="KORVANE ～since 2047～"' \
  "\"DisplayVersion\"=\"$version\"" \
  "\"UninstallString\"=\"\\\"${programs_win//\\/\\\\}\\\\uninstall.exe\\\"\"" \
  "\"QuietUninstallString\"=\"\\\"${programs_win//\\/\\\\}\\\\uninstall.exe\\\" /S\"" \
  "\"InstallLocation\"=\"${programs_win//\\/\\\\}\""
reg_has_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANE' &&
  fail "the installer wrote under HKEY_LOCAL_MACHINE"
# The list of installed programs (Wine's stand-in for Settings → Apps) names it.
wine_run 60 uninstaller --list 2>/dev/null | tr -d '\r' | grep '^KORVANE|||KORVANE' >/dev/null ||
  fail "the list of installed programs does not name KORVANE"
pass "installed for the user, with the Start-menu entry and the registry entries"

section "the zip's korvane-cli.exe in its own folder"
cp -r "$work/zip/$name" "$profile/$name"
out="$(wine_run 120 "$profile/$name/korvane-cli.exe" --version 2>&1 | tr -d '\r' || true)"
grep -qF "$version" <<<"$out" || fail "korvane-cli.exe --version printed: $out"
pass "korvane-cli.exe --version: $out"
rm -rf "${profile:?}/$name"

section "the installed korvane.exe"
sample="$build/save1.fts"
if [ ! -f "$sample" ]; then
  sample="$work/save1.fts"
  wine_run 120 "$build/tools/make_sample_save.exe" "$(wine_path_of "$sample")" >/dev/null 2>&1 ||
    fail "make_sample_save.exe could not make a save"
fi
python3 "$here/tests/wine/wine_blackbox.py" "$programs/korvane.exe" "$sample" "$here" "$shots" ||
  fail "the run of the installed korvane.exe"
timeout 120 wineserver -w || fail "a program of the prefix still runs after the run"

section "the uninstaller, silently"
# What is the user's before the removal: the game folder, the history and
# the placements, whatever the run above left of them.
user_files() {
  (cd "$profile" && find Documents AppData/Local/korvane -type f 2>/dev/null | LC_ALL=C sort) || true
}
user_files >"$work/user-files-before.txt"
reg_text 'HKEY_CURRENT_USER\Software\ZEM' >"$work/user-settings-before.txt" 2>/dev/null || true
wine_run 300 "$programs/uninstall.exe" /S || fail "the uninstaller ended with $?"
# It runs on from a copy of itself: wait for every process of the prefix.
timeout 120 wineserver -w || true
[ ! -e "$programs" ] || fail "left in $programs: $(cd "$programs" && find . | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
reg_has_key 'HKCU\Software\Classes\Applications\korvane.exe' && fail "Applications\\korvane.exe is still there"
reg_has_key 'HKCU\Software\Classes\.fts\OpenWithList\korvane.exe' && fail ".fts still lists korvane.exe"
reg_has_key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANE' && fail "the uninstall entry is still there"
wine_run 60 uninstaller --list 2>/dev/null | tr -d '\r' | grep '^KORVANE|||' >/dev/null &&
  fail "the list of installed programs still names KORVANE"
expect_in_key 'HKEY_CURRENT_USER\Software\Classes\.fts' '@="Other.fts.1"'
# What belongs to the user stays.
user_files >"$work/user-files-after.txt"
diff -u "$work/user-files-before.txt" "$work/user-files-after.txt" ||
  fail "the uninstaller changed the user's files"
[ -s "$work/user-files-before.txt" ] || fail "no user files to keep (the run above made none)"
reg_text 'HKEY_CURRENT_USER\Software\ZEM' >"$work/user-settings-after.txt" 2>/dev/null || true
cmp -s "$work/user-settings-before.txt" "$work/user-settings-after.txt" ||
  fail "the uninstaller changed HKCU\\Software\\ZEM"
grep -q 'KORVAN_E' "$work/user-settings-before.txt" || fail "no placements to keep (the run above stored none)"
pass "removed: nothing of the program left, the saves, history and placements kept"

if [ "$failed" -ne 0 ]; then
  echo "The Windows package tests FAILED ($failures findings)" >&2
  exit 1
fi
if [ "${KORVANE_WINDOWS_REFRESH_DOCS:-0}" = 1 ]; then
  cp "$shots"/windows-*.png "$here/docs/"
  echo "Refreshed docs/windows-*.png"
fi
echo "The Windows package tests passed; pictures in $shots"
