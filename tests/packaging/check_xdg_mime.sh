#!/usr/bin/env bash
# Asks xdg-mime, as a session without a desktop does (its generic method),
# about a save file in the installed prefix: its type must be the save type
# and the program for that type korvane.desktop. Only the prefix and a MIME
# database of the system package freedesktop.org.xml alone are searched, so
# a copy of the program installed on the machine cannot answer instead.
# Exits 77 (a skip; under CI=true a failure) when xdg-utils, mimetype or
# shared-mime-info is missing.
#   check_xdg_mime.sh PREFIX WORK_DIR
set -euo pipefail
prefix=$1 work=$2
type=application/x-korvane-save

fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
command -v xdg-mime >/dev/null || skip "xdg-mime is not installed (xdg-utils)"
command -v mimetype >/dev/null || skip "mimetype is not installed (libfile-mimeinfo-perl)"
system_package=/usr/share/mime/packages/freedesktop.org.xml
if ! command -v update-mime-database >/dev/null || [[ ! -f $system_package ]]; then
  skip "shared-mime-info is not installed"
fi
[[ -f $prefix/share/mime/mime.cache ]] || fail "the install built no MIME database in $prefix/share/mime"

rm -rf "$work"
mkdir -p "$work/system/mime/packages" "$work/home" "$work/config" "$work/data" "$work/files"
cp "$system_package" "$work/system/mime/packages/"
XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/system update-mime-database "$work/system/mime"

query() {
  (cd "$work/files" &&
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u KDE_SESSION_VERSION \
        -u GNOME_DESKTOP_SESSION_ID -u MATE_DESKTOP_SESSION_ID -u XDG_MENU_PREFIX \
        HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$prefix/share:$work/system" \
        xdg-mime query "$@")
}
printf 'KORVANE\0\1\2\3' > "$work/files/save1.fts"
printf 'KORVANE\0\1\2\3' > "$work/files/astro.fts"

got=$(query filetype save1.fts)
echo "xdg-mime query filetype save1.fts: $got"
[[ $got == "$type" ]] || fail "save1.fts is '$got', not $type"
got=$(query filetype astro.fts)
echo "xdg-mime query filetype astro.fts: $got"
[[ $got != "$type" ]] || fail "astro.fts is taken for a save file"
got=$(query default "$type")
echo "xdg-mime query default $type: $got"
[[ $got == korvane.desktop ]] || fail "the program for $type is '$got', not korvane.desktop"
