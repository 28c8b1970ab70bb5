#!/usr/bin/env bash
# Tests the Windows programs as they are shipped, under Wine, unattended:
#   1. the portable zip, from Linux: exactly the programs and what they need,
#      every file's licence notice, and both programs' icon, manifest and
#      version information;
#   2. in a new Wine prefix (in Xvfb, every Wine call under a timeout):
#      the installer run silently (/S): files, Start-menu entry, "Open with"
#      entry and uninstall entry in place, the extension's default untouched;
#      the zip's korvane-cli.exe runs from its own folder;
#      the installed korvane.exe driven from outside (tests/wine/wine_blackbox.py:
#      an edit written, the .BAK and the history, a refused second start,
#      placements in the registry) with pictures of its windows;
#      the installer and the uninstaller while korvane.exe, korvane-cli.exe
#      or another copy of korvane.exe runs: silently a non-zero exit and
#      nothing changed; through their pages (tests/wine/installer_pages.py)
#      the question, then Retry after the program ended completes the run;
#      an upgrade from the same build repacked under an older version with
#      one file more: every file rewritten, that file gone, the user's files
#      and placements kept; a run whose last file fails puts every file back;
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
#                      windows-editor-characters.png, windows-editor-mecha.png,
#                      windows-installer-running.png,
#                      windows-uninstaller-running.png)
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
# The build's Qt, read before the Wine session gives the run a home of its own.
qt_prefix="$(sed -n 's|^Qt6_DIR:PATH=\(.*\)/lib/cmake/Qt6$|\1|p' "$build/CMakeCache.txt")"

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
# One date for every entry: SOURCE_DATE_EPOCH when set, else the date of a
# commit of these sources (the one the build packed), in UTC.
mapfile -t epochs < <(if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then echo "$SOURCE_DATE_EPOCH"; else git -C "$here" log --format=%ct; fi)
python3 - "$zip" "${epochs[@]}" <<'PY' || fail "the zip's entries are not dated with the sources' commit"
import sys, time, zipfile
dates = {i.date_time for i in zipfile.ZipFile(sys.argv[1]).infolist()}
# A zip's time counts in steps of two seconds: an odd second is rounded up.
known = {time.gmtime(int(e) + int(e) % 2)[:6] for e in sys.argv[2:]}
print("the zip's entries are dated %s (UTC)" % sorted(dates))
sys.exit(0 if len(dates) == 1 and dates <= known else 1)
PY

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
  { cat "$work/zip-files.txt"; echo installed-files.txt; echo uninstall.exe; } | LC_ALL=C sort >"$work/expected-files.txt"
  diff -u "$work/expected-files.txt" "$work/installed-files.txt" ||
    fail "the installed files are not the zip's, their list and the uninstaller"
  (cd "$work/zip/$name" && find . -type f | sed 's|^\./||; s|/|\\|g' | LC_ALL=C sort) >"$work/zip-list.txt"
  tr -d '\r' <"$programs/installed-files.txt" | LC_ALL=C sort | diff -u "$work/zip-list.txt" - ||
    fail "installed-files.txt does not list the installed files"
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
python3 "$here/tests/wine/wine_open_with.py" "$sample" "$here" "$shots" || fail "the save opened as Explorer's Open with"
timeout 120 wineserver -w || fail "a program of the prefix still runs after the run"

# --- the installer and the uninstaller while the program runs, an upgrade ---
# Each run that finds the program running changes nothing; an upgrade from
# an older version leaves exactly the new files; a file that fails after the
# check puts the earlier files back.
# What is the user's: the game folder and the history.
user_files() {
  (cd "$profile" && find Documents AppData/Local/korvane -type f 2>/dev/null | LC_ALL=C sort) || true
}
installed_state() { # the installed files with their checksums, and the uninstall entry
  (cd "$programs" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
  reg_text "$uninstall_key"
}
running_pid=''
run_in_background() { # CMD... (a process group of its own, ended by stop_background)
  setsid timeout --kill-after=10 600 "$@" </dev/null >/dev/null 2>&1 &
  running_pid=$!
}
stop_background() {
  [ -n "$running_pid" ] || return 0
  kill -KILL -- "-$running_pid" 2>/dev/null || true
  wait "$running_pid" 2>/dev/null || true
  running_pid=''
  sleep 1
}
wait_for_window() { # caption
  local _
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
wait_for_cli() {
  local _
  for _ in $(seq 600); do
    pgrep -g "$running_pid" -f 'korvane-cli\.exe' >/dev/null && { sleep 2; return 0; }
    sleep 0.1
  done
  return 1
}
# A silent run of RUNNER that must refuse: a non-zero exit and nothing changed.
expect_refused() { # what runner...
  local what="$1" status=0
  shift
  installed_state >"$work/state-before.txt"
  # Not wineserver -w: the program runs on.
  wine_run 300 "$@" || status=$?
  [ "$status" -ne 0 ] || fail "$what ended with 0"
  installed_state >"$work/state-after.txt"
  diff -u "$work/state-before.txt" "$work/state-after.txt" >&2 || fail "$what changed the installation"
}
uninstall_in_place=("$programs/uninstall.exe" /S "_?=$programs_win")

section "the installer and the uninstaller while korvane.exe runs, silently"
run_in_background "$WINE" "$programs/korvane.exe"
wait_for_window KORVANE || fail "the installed korvane.exe showed no window"
expect_refused "setup.exe /S with korvane.exe running" "$setup" /S
expect_refused "uninstall.exe /S with korvane.exe running" "${uninstall_in_place[@]}"
stop_background
pass "both refused with korvane.exe running and changed nothing"

section "the installer and the uninstaller while korvane-cli.exe runs, silently"
# korvane-cli.exe holds no mutex: its file in use is what tells. It waits for
# its standard input here.
cp "$sample" "$work/cli-save.fts"
run_in_background bash -c 'sleep 300 | "$@"' - "$WINE" "$programs/korvane-cli.exe" import "$(wine_path_of "$work/cli-save.fts")" -
wait_for_cli || fail "korvane-cli.exe did not start"
expect_refused "setup.exe /S with korvane-cli.exe running" "$setup" /S
expect_refused "uninstall.exe /S with korvane-cli.exe running" "${uninstall_in_place[@]}"
stop_background
pass "both refused with korvane-cli.exe running and changed nothing"

section "the installer while another copy of korvane.exe runs, silently"
# Its files are not the installed ones: the program's mutex tells.
cp -r "$work/zip/$name" "$profile/other-copy"
run_in_background "$WINE" "$profile/other-copy/korvane.exe"
wait_for_window KORVANE || fail "the zip's korvane.exe showed no window"
expect_refused "setup.exe /S with another korvane.exe running" "$setup" /S
stop_background
rm -rf "$profile/other-copy"
pass "refused while the mutex is held"

section "the installer and the uninstaller through their pages while korvane.exe runs"
# The installer in Japanese (a Japanese locale of the test's own), the
# uninstaller in English.
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null || fail "localedef could not make ja_JP.UTF-8"
LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 python3 "$here/tests/wine/installer_pages.py" \
  install "$setup" "$programs/korvane.exe" \
  'KORVANE が起動しています。終了してから［再試行］を押してください。' "$shots/windows-installer-running.png" ||
  fail "the installer through its pages"
timeout 120 wineserver -w || true
installed_state >"$work/state-pages.txt"
while read -r file; do
  cmp -s "$work/zip/$name/$file" "$programs/$file" || fail "after the pages, the installed $file is not the zip's"
done <"$work/zip-files.txt"
python3 "$here/tests/wine/installer_pages.py" uninstall "$programs/uninstall.exe" "$programs/korvane.exe" \
  'KORVANE is running. Close it, then press Retry.' "$shots/windows-uninstaller-running.png" ||
  fail "the uninstaller through its pages"
timeout 120 wineserver -w || true
[ ! -e "$programs" ] || fail "after the uninstaller's pages, left in $programs: $(cd "$programs" && find . | tr '\n' ' ')"
reg_has_key "$uninstall_key" && fail "after the uninstaller's pages, the uninstall entry is still there"
pass "each asked in its language, and completed after Retry"

section "an upgrade from an older version"
# The same build repacked as 0.9.0 with one file more; every file it
# installed is then marked, so that only a rewrite makes it the new one.
old_version=0.9.0
# Packed twice at one time: the same bytes.
for out in old again; do
  SOURCE_DATE_EPOCH=1700000000 bash "$here/packaging/windows/pack.sh" --version "$old_version" --qt "$qt_prefix" \
    --out "$work/$out" --with-file imageformats/qgif.dll="$work/zip/$name/imageformats/qico.dll" \
    "$build/korvane.exe" "$build/korvane-cli.exe" >/dev/null || fail "the older version could not be packed"
done
cmp "$work/old/korvane-$old_version-windows-x64.zip" "$work/again/korvane-$old_version-windows-x64.zip" ||
  fail "two packs of the same build and time differ"
user_files >"$work/user-files-before-upgrade.txt"
reg_text 'HKEY_CURRENT_USER\Software\ZEM' >"$work/settings-before-upgrade.txt" 2>/dev/null || true
wine_run 300 "$work/old/korvane-$old_version-windows-x64-setup.exe" /S || fail "the older installer ended with $?"
timeout 120 wineserver -w || true
[ -f "$programs/imageformats/qgif.dll" ] || fail "the older version did not install its own file"
expect_in_key "$uninstall_key" "\"DisplayVersion\"=\"$old_version\""
find "$programs" -type f ! -name uninstall.exe -exec sh -c 'printf old >>"$1"' - {} \;
# A damaged list naming files outside the install folder (on a line of its
# own after the mark above): the upgrade removes none of them.
printf 'outside\r\n' >"$programs/../outside-the-folder.txt"
printf 'outside\r\n' >"$profile/Documents/named-by-the-list.txt"
printf '\r\n..\\outside-the-folder.txt\r\nC:\\users\\%s\\Documents\\named-by-the-list.txt\r\n\\users\\%s\\Documents\\named-by-the-list.txt\r\n' \
  "$(basename "$profile")" "$(basename "$profile")" >>"$programs/installed-files.txt"
wine_run 300 "$setup" /S || fail "the upgrade ended with $?"
{ [ -f "$programs/../outside-the-folder.txt" ] && [ -f "$profile/Documents/named-by-the-list.txt" ]; } ||
  fail "the upgrade removed a file outside the install folder that a damaged list named"
rm -f "$programs/../outside-the-folder.txt" "$profile/Documents/named-by-the-list.txt"
timeout 120 wineserver -w || true
(cd "$programs" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/upgraded-files.txt"
{ cat "$work/zip-files.txt"; echo installed-files.txt; echo uninstall.exe; } | LC_ALL=C sort >"$work/expected-files.txt"
diff -u "$work/expected-files.txt" "$work/upgraded-files.txt" || fail "after the upgrade, the files are not the new version's"
while read -r file; do
  cmp -s "$work/zip/$name/$file" "$programs/$file" || fail "the upgrade did not replace $file"
done <"$work/zip-files.txt"
expect_in_key "$uninstall_key" "\"DisplayVersion\"=\"$version\""
user_files >"$work/user-files-after-upgrade.txt"
diff -u "$work/user-files-before-upgrade.txt" "$work/user-files-after-upgrade.txt" || fail "the upgrade changed the user's files"
reg_text 'HKEY_CURRENT_USER\Software\ZEM' >"$work/settings-after-upgrade.txt" 2>/dev/null || true
cmp -s "$work/settings-before-upgrade.txt" "$work/settings-after-upgrade.txt" || fail "the upgrade changed the placements"
pass "the zip packed twice the same; every file replaced, the older version's own file removed, nothing outside the folder, saves, history and placements kept"

section "a file that fails after the check, for the installer and the uninstaller"
# A folder in the place of the last file: found free, copied nothing of,
# and not removable, after every other file is already removed.
installed_state >"$work/state-before.txt"
rm "$programs/translations/qtbase_ja.qm"
mkdir "$programs/translations/qtbase_ja.qm"
status=0
wine_run 300 "$setup" /S || status=$?
timeout 120 wineserver -w || true
[ "$status" -ne 0 ] || fail "the installer ended with 0 although a file failed"
status=0
wine_run 300 "${uninstall_in_place[@]}" || status=$?
timeout 120 wineserver -w || true
[ "$status" -ne 0 ] || fail "the uninstaller ended with 0 although a file failed"
rmdir "$programs/translations/qtbase_ja.qm" || fail "the folder in the file's place is gone or not empty"
cp "$work/zip/$name/translations/qtbase_ja.qm" "$programs/translations/qtbase_ja.qm"
touch -r "$work/zip/$name/translations/qtbase_ja.qm" "$programs/translations/qtbase_ja.qm"
installed_state >"$work/state-after.txt"
diff -u "$work/state-before.txt" "$work/state-after.txt" || fail "the failed run did not put every file back"
pass "the failed runs of the installer and the uninstaller ended non-zero and put every file back"
# --- end of the runs while the program runs and the upgrade ---

section "the uninstaller, silently"
# What is the user's before the removal: the game folder, the history and
# the placements, whatever the run above left of them.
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
