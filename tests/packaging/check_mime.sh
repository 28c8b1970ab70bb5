#!/usr/bin/env bash
# Checks the installed MIME package of the save files. It builds a MIME
# database in a folder of its own from exactly two packages, the system's
# freedesktop.org.xml (where the astronomy format FITS claims *.fts) and
# ours, and then, by MODE:
#   database  update-mime-database takes the package without a remark, and
#             the database holds the type with its names, comments, icon and
#             parent, save*.fts weighing more than FITS's *.fts;
#   mimetype  File::MimeInfo (mimetype, which xdg-mime uses without a
#             desktop) finds the type for save names in any letter case, and
#             FITS still for other .fts files;
#   gio       GLib (gio, as file managers see it) does the same.
# Exits 77 (a skip; under CI=true a failure) when the tools of the mode are
# not installed.
#   check_mime.sh MODE MIME_PACKAGE_FILE WORK_DIR
set -euo pipefail
mode=$1 package=$2 work=$3
type=application/x-korvane-save

fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"

system_package=/usr/share/mime/packages/freedesktop.org.xml
if ! command -v update-mime-database >/dev/null || [[ ! -f $system_package ]]; then
  skip "shared-mime-info is not installed"
fi
case $mode in
  database) ;;
  mimetype) command -v mimetype >/dev/null || skip "mimetype is not installed (libfile-mimeinfo-perl)" ;;
  gio) command -v gio >/dev/null || skip "gio is not installed (libglib2.0-bin)" ;;
  *) fail "unknown mode $mode" ;;
esac
[[ -f $package ]] || fail "$package is missing"

rm -rf "$work"
share=$work/share
mkdir -p "$share/mime/packages" "$work/home" "$work/files"
cp "$system_package" "$package" "$share/mime/packages/"
# With the folder on the search path update-mime-database has no reason to
# say anything; whatever it says is a remark on a package.
remarks=$(XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share update-mime-database "$share/mime" 2>&1) ||
  fail "update-mime-database failed: $remarks"
[[ -z $remarks ]] || fail "update-mime-database remarks: $remarks"
db=$share/mime

if [[ $mode == database ]]; then
  # The package itself: one type, both comments, its parent and its icon.
  python3 - "$package" <<'EOF' || fail "the MIME package is not as expected"
import sys
import xml.etree.ElementTree as ET
ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
xml_lang = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == ns + "mime-info", root.tag
types = root.findall(ns + "mime-type")
assert [t.get("type") for t in types] == ["application/x-korvane-save"], types
t = types[0]
comments = {c.get(xml_lang): c.text for c in t.findall(ns + "comment")}
assert comments == {None: "KORVANE save file", "ja": "KORVANE セーブデータ"}, comments
assert [e.get("type") for e in t.findall(ns + "sub-class-of")] == ["application/octet-stream"]
assert [e.get("name") for e in t.findall(ns + "generic-icon")] == ["korvane"]
globs = t.findall(ns + "glob")
pattern = [g for g in globs if g.get("pattern") == "save*.fts"]
assert len(pattern) == 1 and pattern[0].get("case-sensitive") in (None, "false"), pattern
EOF

  # globs2 lines are WEIGHT:TYPE:GLOB[:FLAGS]. The pattern matches in any
  # case (no cs flag) and outweighs every other type's *.fts.
  ours=$(awk -F: -v t="$type" '$2 == t && $3 == "save*.fts" { print $1 ":" $4 }' "$db/globs2")
  [[ $ours =~ ^[0-9]+:$ ]] || fail "globs2 has no case-blind save*.fts for $type: '$ours'"
  weight=${ours%:}
  fits=$(awk -F: '$3 == "*.fts" { print $1, $2 }' "$db/globs2")
  [[ -n $fits ]] || fail "no type claims *.fts in the system package; nothing to outweigh"
  echo "save*.fts weighs $weight; *.fts: $fits"
  while read -r w owner; do
    [[ $owner != "$type" ]] || fail "$type claims every *.fts"
    (( weight > w )) || fail "save*.fts ($weight) does not outweigh *.fts of $owner ($w)"
  done <<< "$fits"
  # The whole names, looked up before any suffix: save0.fts to save99.fts in
  # any case, Save0.fts to Save99.fts as written.
  for n in 0 1 2 9 10 42 99; do
    grep -Fxq "$weight:$type:save$n.fts" "$db/globs2" || fail "globs2 lacks save$n.fts"
    grep -Fxq "$weight:$type:Save$n.fts:cs" "$db/globs2" || fail "globs2 lacks Save$n.fts (case-sensitive)"
  done
  [[ $(grep -Ec "^$weight:$type:save[0-9]+\.fts$" "$db/globs2") -eq 100 ]] || fail "not 100 names save<N>.fts"
  [[ $(grep -Ec "^$weight:$type:Save[0-9]+\.fts:cs$" "$db/globs2") -eq 100 ]] || fail "not 100 names Save<N>.fts"
  ! grep -Eq "^[0-9]+:$type:save100\.fts" "$db/globs2" || fail "globs2 lists save100.fts"
  # The other parts of the database.
  grep -Fxq "$type:korvane" "$db/generic-icons" || fail "generic-icons lacks $type:korvane"
  grep -Fxq "$type application/octet-stream" "$db/subclasses" || fail "subclasses lacks $type"
  grep -Fxq "$type" "$db/types" || fail "types lacks $type"
  grep -q '<comment xml:lang="ja">KORVANE セーブデータ</comment>' "$db/$type.xml" ||
    fail "$type.xml has no Japanese comment"
  grep -q '<comment>KORVANE save file</comment>' "$db/$type.xml" || fail "$type.xml has no English comment"
  echo "MIME database as expected"
  exit 0
fi

# The lookups, on files that start with no FITS header.
cd "$work/files"
for f in save1.fts SAVE1.FTS Save2.fts save42.FTS astro.fts save1.fits; do
  printf 'KORVANE\0\1\2\3' > "$f"
done
lookup() {
  case $mode in
    mimetype) XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share mimetype -b "$1" ;;
    gio) XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share gio info -a standard::content-type "$1" |
           sed -n 's/^ *standard::content-type: //p' ;;
  esac
}
for f in save1.fts SAVE1.FTS Save2.fts save42.FTS; do
  got=$(lookup "$f")
  echo "$f: $got"
  [[ $got == "$type" ]] || fail "$mode gives $f the type '$got', not $type"
done
fits=$(awk -F: '$3 == "*.fts" { print $2; exit }' "$db/globs2")
got=$(lookup astro.fts)
echo "astro.fts: $got"
[[ $got == "$fits" ]] || fail "$mode gives astro.fts the type '$got', not $fits"
got=$(lookup save1.fits)
echo "save1.fits: $got"
[[ $got != "$type" ]] || fail "$mode gives save1.fits the save type"
if [[ $mode == mimetype ]]; then
  en=$(XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share mimetype -b -d save1.fts)
  ja=$(XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share mimetype -b -d -l ja save1.fts)
  echo "described as '$en' / '$ja'"
  [[ $en == "KORVANE save file" ]] || fail "English description is '$en'"
  [[ $ja == "KORVANE セーブデータ" ]] || fail "Japanese description is '$ja'"
else
  icons=$(XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share gio info -a standard::icon save1.fts |
    sed -n 's/^ *standard::icon: //p')
  echo "icons: $icons"
  [[ ", $icons," == *", korvane,"* ]] || fail "gio shows no korvane icon for save1.fts: $icons"
fi
echo "$mode finds $type"
