#!/usr/bin/env bash
# Installs the program's component of the build tree into a fresh temporary
# prefix and checks that every file stands in its standard place, that the
# install built the MIME database, the menu's MIME cache and the icon cache
# there (each when its tool is installed), and that nothing else is there.
#   check_install.sh BUILD_DIR COMPONENT PREFIX APPSTREAM_ID MIME_PACKAGE SIZES...
set -euo pipefail
build=$1 component=$2 prefix=$3 appstream_id=$4 mime_package=$5
shift 5
sizes=("$@")

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$prefix"
cmake --install "$build" --component "$component" --prefix "$prefix"

expected=(
  bin/korvane
  bin/korvane-cli
  share/man/man1/korvane-cli.1
  share/bash-completion/completions/korvane-cli
  share/applications/korvane.desktop
  share/doc/korvane/copyright
  share/korvane/korvane.HLP
  "share/metainfo/$appstream_id.metainfo.xml"
  "share/mime/packages/$mime_package"
  share/icons/hicolor/scalable/apps/korvane.svg
)
for n in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${n}x${n}/apps/korvane.png")
done
# What the refresh after the install writes, for each tool that is there.
generated=()
if command -v update-mime-database >/dev/null; then
  for f in XMLnamespaces aliases generic-icons globs globs2 icons magic mime.cache subclasses \
           treemagic types version application/x-korvane-save.xml; do
    generated+=("share/mime/$f")
  done
fi
command -v update-desktop-database >/dev/null && generated+=(share/applications/mimeinfo.cache)
command -v gtk-update-icon-cache >/dev/null && generated+=(share/icons/hicolor/icon-theme.cache)
expected+=("${generated[@]}")

actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ "$actual" != "$wanted" ]]; then
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  fail "installed files differ from the expected list (< expected, > installed)"
fi

# The program: an ELF executable, runnable by everyone.
exe=$prefix/bin/korvane
[[ -x $exe ]] || fail "bin/korvane is not executable"
[[ $(head -c 4 "$exe" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || fail "bin/korvane is no ELF file"
[[ $(stat -c %a "$exe") == 755 ]] || fail "bin/korvane has mode $(stat -c %a "$exe"), not 755"

# The help file the program reads, as the build tree has it beside the program.
cmp "$prefix/share/korvane/korvane.HLP" "$build/korvane.HLP" ||
  fail "share/korvane/korvane.HLP is not the build tree's help file"

# The command-line tool's manual page gives the exit codes and the options
# of the writing commands; its bash completion registers for it as
# bash-completion loads it (by the command's name).
man=$prefix/share/man/man1/korvane-cli.1
grep -q '^\.SH "EXIT STATUS"' "$man" || fail "korvane-cli.1 has no EXIT STATUS section"
for option in dry-run quiet force no-backup; do
  sed 's/\\-/-/g' "$man" | grep -- "--$option" >/dev/null || fail "korvane-cli.1 does not name --$option"
done
bash -c "source '$prefix/share/bash-completion/completions/korvane-cli' && complete -p korvane-cli" |
  grep -q -- '-F _korvane_cli korvane-cli' || fail "the bash completion does not register for korvane-cli"

# Each icon is a PNG of the size its folder names: the IHDR chunk holds the
# width and height as big-endian 32-bit numbers at bytes 16 and 20.
for n in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${n}x${n}/apps/korvane.png
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is no PNG"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [[ "$w x $h" == "$n x $n" ]] || fail "$png is $w x $h, not $n x $n"
done

# The caches name the program: the save type in the MIME database with its
# glob, the menu entry as a handler of that type, the icon in the theme.
mimedir=$prefix/share/mime
if [[ -f $mimedir/mime.cache ]]; then
  grep -Fxq '60:application/x-korvane-save:save*.fts' "$mimedir/globs2" ||
    fail "globs2 of the installed database lacks save*.fts"
  grep -Fxq 'application/x-korvane-save:korvane' "$mimedir/generic-icons" ||
    fail "the installed database gives the save type no korvane icon"
  grep -aq 'application/x-korvane-save' "$mimedir/mime.cache" || fail "mime.cache lacks the save type"
fi
if [[ -f $prefix/share/applications/mimeinfo.cache ]]; then
  grep -Fxq 'application/x-korvane-save=korvane.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
    fail "mimeinfo.cache does not give the save type to korvane.desktop"
fi
if [[ -f $prefix/share/icons/hicolor/icon-theme.cache ]]; then
  grep -aq korvane "$prefix/share/icons/hicolor/icon-theme.cache" || fail "icon-theme.cache lacks korvane"
fi

# The files name each other: the menu entry starts bin/korvane with the file
# it is given, handles the save type and shows the theme icon korvane; the
# MIME type shows that icon too; the metainfo launches the menu entry and
# names the type.
desktop=$prefix/share/applications/korvane.desktop
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Exec) == "korvane %f" ]] || fail "Exec is '$(key Exec)', not 'korvane %f'"
[[ $(key Icon) == korvane ]] || fail "Icon is '$(key Icon)', not korvane"
[[ $(key MimeType) == "application/x-korvane-save;" ]] || fail "MimeType is '$(key MimeType)'"
# Exactly one main category of the freedesktop menu, and that is Game.
categories=$(key Categories)
[[ $categories == *";" ]] || fail "Categories '$categories' does not end with ;"
main=()
IFS=';' read -ra listed <<< "$categories"
for c in "${listed[@]}"; do
  case $c in
    AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility)
      main+=("$c") ;;
  esac
done
[[ ${#main[@]} -eq 1 && ${main[0]} == Game ]] || fail "main categories in '$categories': ${main[*]:-none}, not just Game"
grep -q '<generic-icon name="korvane"/>' "$prefix/share/mime/packages/$mime_package" ||
  fail "the MIME package gives no korvane icon"
[[ -n $(key Comment) && -n $(key 'Comment\[ja\]') ]] || fail "Comment or Comment[ja] missing"
metainfo=$prefix/share/metainfo/$appstream_id.metainfo.xml
grep -q "<id>$appstream_id</id>" "$metainfo" || fail "metainfo id is not $appstream_id"
grep -q '<launchable type="desktop-id">korvane.desktop</launchable>' "$metainfo" ||
  fail "metainfo does not launch korvane.desktop"
grep -q '<release version="1.0.0"' "$metainfo" || fail "metainfo has no release 1.0.0"
grep -q '<mediatype>application/x-korvane-save</mediatype>' "$metainfo" ||
  fail "metainfo does not provide application/x-korvane-save"

echo "installed into $prefix: ${#expected[@]} files in place"
