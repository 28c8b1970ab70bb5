#!/usr/bin/env bash
# Packs the built Windows programs as they are shipped:
#   <out>/korvane-<version>-windows-x64.zip        the portable folder, zipped
#   <out>/korvane-<version>-windows-x64-setup.exe  the installer (NSIS)
# and leaves the folder itself beside them (<out>/korvane-<version>-windows-x64/).
#
# The folder holds the two programs, their help file, the DLLs they load and
# nothing else:
# every DLL the programs and the three Qt plugins import, followed through
# their own imports, that is found in Qt's bin folder or among the MinGW
# run-time libraries (what is not there is the system's own); the windows
# platform plugin, the Windows style, the ICO reader (the program's window
# icon is an .ico file), Qt's Japanese texts and the licence notices of all
# of it (licenses/, from packaging/windows/licenses/, the program's LICENSE
# and Debian's copies of the GPL and LGPL). The copies are stripped of their
# symbols. Every entry is dated with SOURCE_DATE_EPOCH, else the date of the
# source tree's last commit, so the same sources always pack the same bytes.
#
# usage: pack.sh --version V --qt QT_PREFIX --out DIR [--with-file REL=FILE]...
#                KORVANE_EXE KORVANE_CLI_EXE
#   --with-file  one more file in the folder (the upgrade test's older build
#                ships a file the current one does not)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

version='' qt='' out=''
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --version) version="$2"; shift 2 ;;
    --qt) qt="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --with-file) extra+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) echo "pack.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -z "$version" ] || [ -z "$qt" ] || [ -z "$out" ] || [ $# -ne 2 ]; then
  echo "usage: pack.sh --version V --qt QT_PREFIX --out DIR KORVANE_EXE KORVANE_CLI_EXE" >&2
  exit 2
fi
programs=("$1" "$2")
triplet=x86_64-w64-mingw32
objdump="$triplet-objdump"
strip="$triplet-strip"
cxx="$triplet-g++-posix"
translations="${KORVANE_QT_TRANSLATIONS:-/usr/share/qt6/translations}"

for tool in "$objdump" "$strip" "$cxx" makensis zip; do
  command -v "$tool" >/dev/null || { echo "pack.sh: $tool is missing" >&2; exit 1; }
done

# Where the DLLs that are not the system's come from.
search=("$qt/bin")
for runtime in libstdc++-6.dll libwinpthread-1.dll; do
  found="$("$cxx" -print-file-name="$runtime")"
  [ -f "$found" ] || { echo "pack.sh: $runtime not found by $cxx" >&2; exit 1; }
  search+=("$(dirname "$found")")
done

name="korvane-$version-windows-x64"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip" "$out/$name-setup.exe"
mkdir -p "$stage"

plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)
queue=()
for program in "${programs[@]}"; do
  cp "$program" "$stage/"
  queue+=("$stage/$(basename "$program")")
done
# The help file stands beside the program, as in the build tree.
cp "$(dirname "${programs[0]}")/korvane.HLP" "$stage/"
for plugin in "${plugins[@]}"; do
  [ -f "$qt/plugins/$plugin" ] || { echo "pack.sh: no $qt/plugins/$plugin" >&2; exit 1; }
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$stage/$plugin"
  queue+=("$stage/$plugin")
done

# The first file of this name (any letter case) in the search folders.
find_dll() {
  local dir file
  for dir in "${search[@]}"; do
    file="$(find "$dir" -maxdepth 1 -type f -iname "$1" -print -quit)"
    [ -n "$file" ] && { echo "$file"; return 0; }
  done
  return 1
}

declare -A staged=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  while read -r dll; do
    key="${dll,,}"
    [ -n "${staged[$key]:-}" ] && continue
    staged[$key]=1
    source="$(find_dll "$dll")" || continue # the system's own
    cp "$source" "$stage/$(basename "$source")"
    queue+=("$stage/$(basename "$source")")
  done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

mkdir -p "$stage/translations"
[ -f "$translations/qtbase_ja.qm" ] || {
  echo "pack.sh: no $translations/qtbase_ja.qm (Debian package qt6-translations-l10n)" >&2
  exit 1
}
cp "$translations/qtbase_ja.qm" "$stage/translations/"

# The notices: the program's own licence, the third parties' notices and the
# two licence texts Qt's notice refers to.
mkdir -p "$stage/licenses"
cp "$here/licenses/"*.txt "$stage/licenses/"
cp "$here/../../LICENSE" "$stage/licenses/KORVANE-MIT.txt"
for text in GPL-3 LGPL-3; do
  [ -f "/usr/share/common-licenses/$text" ] || { echo "pack.sh: no /usr/share/common-licenses/$text" >&2; exit 1; }
  cp "/usr/share/common-licenses/$text" "$stage/licenses/$text.0.txt"
done
# Windows' editors expect CR LF.
sed -i 's/\r*$/\r/' "$stage/licenses/"*.txt

for file in "${extra[@]}"; do
  mkdir -p "$(dirname "$stage/${file%%=*}")"
  cp "${file#*=}" "$stage/${file%%=*}"
done

# The sources' own time: for the zip's entries, and for the time stamp strip
# writes into every program and DLL (binutils reads SOURCE_DATE_EPOCH).
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)}"
epoch="${epoch:-315532800}"
find "$stage" -type f \( -iname '*.dll' -o -iname '*.exe' \) -exec env SOURCE_DATE_EPOCH="$epoch" "$strip" --strip-unneeded {} +
chmod -R u=rwX,go=rX "$stage"
# The same content always packs the same way: one time for every entry
# (zip stores local time: UTC here, whatever the machine's zone).
find "$stage" -exec touch -h -d "@$epoch" {} +

(cd "$out" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q -D "$name.zip" -@)

# The installer's lists of files, as two macros that apply an operation to
# each file (its path in the folder, its folder, its source) and to each
# folder, deepest first: the installer writes them one by one and the
# uninstaller removes them one by one (never a whole folder, which may hold
# what the user put there).
gen="$out/$name-nsis"
rm -rf "$gen"
mkdir -p "$gen"
{
  echo '!macro KORVANE_EACH_FILE OP'
  while read -r file; do
    rel="${file#"$stage"/}"
    folder="$(dirname "/$rel")"
    [ "$folder" = / ] && folder=''
    echo "  !insertmacro \${OP} \"${rel//\//\\}\" \"${folder//\//\\}\" \"$file\""
  done < <(find "$stage" -type f | LC_ALL=C sort)
  echo '!macroend'
  echo '!macro KORVANE_EACH_FOLDER OP'
  while read -r dir; do
    rel="${dir#"$stage"}"
    echo "  !insertmacro \${OP} \"${rel//\//\\}\""
  done < <(find "$stage" -mindepth 1 -type d | LC_ALL=C sort -r)
  echo '!macroend'
} >"$gen/files.nsh"
size_kb=$(du -sk "$stage" | cut -f1)

IFS=. read -r major minor patch tweak <<<"$version"
version4="${major:-0}.${minor:-0}.${patch:-0}.${tweak:-0}"
makensis -V2 -INPUTCHARSET UTF8 \
  "-DKORVANE_VERSION=$version" "-DKORVANE_VERSION4=$version4" \
  "-DKORVANE_OUTFILE=$out/$name-setup.exe" \
  "-DKORVANE_ICON=$here/../../resources/windows/korvane.ico" \
  "-DKORVANE_FILES=$gen/files.nsh" \
  "-DKORVANE_SIZE_KB=$size_kb" \
  "$here/korvane.nsi"
rm -rf "$gen"
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
