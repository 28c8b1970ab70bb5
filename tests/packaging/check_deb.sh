#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack into its own
# output folder and checks its name, its control fields and its file list.
# Exits 77 (a skip; under CI=true a failure) only when the Debian tools are
# not installed.
#   check_deb.sh BUILD_DIR OUT_DIR VERSION APPSTREAM_ID MIME_PACKAGE SIZES...
set -euo pipefail
build=$1 out=$2 version=$3 appstream_id=$4 mime_package=$5
shift 5
sizes=("$@")

fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || skip "$tool is not installed (dpkg-dev)"
done

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"

arch=$(dpkg --print-architecture)
deb=$out/korvane_${version}_${arch}.deb
[[ -f $deb ]] || { ls -l "$out" >&2; fail "no package named $(basename "$deb")"; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == korvane ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ -n $(field Description) ]] || fail "no Description"

# Depends: the font, Qt's Japanese translation and the MIME database named
# by hand, and the libraries that dpkg-shlibdeps found in the binary, each
# with a version bound.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//')
echo "Depends:"; awk '{ print "  " $0 }' <<<"$depends"
for pkg in fonts-ipafont-gothic qt6-translations-l10n shared-mime-info \
           libqt6widgets6 libqt6core6 libc6 libstdc++6; do
  echo "$depends" | awk '{ print $1 }' | grep -Fxq "$pkg" || fail "Depends lacks $pkg"
done
# The hand-over is a plain socket on Linux: Qt Network is neither linked nor needed.
if echo "$depends" | awk '{ print $1 }' | grep -Fxq libqt6network6; then
  fail "Depends names libqt6network6, which no program links"
fi
echo "$depends" | grep -Eq '^libqt6widgets6 \(>= [0-9]' || fail "libqt6widgets6 has no version bound"

# The file list: exactly the program's files under /usr, owned by root, the
# program executable and everything else read-only. No cache: dpkg's
# triggers build those on the machine that installs the package.
listing=$(dpkg-deb -c "$deb")
echo "$listing"
expected=(
  ./usr/bin/korvane
  ./usr/bin/korvane-cli
  ./usr/share/man/man1/korvane-cli.1
  ./usr/share/bash-completion/completions/korvane-cli
  ./usr/share/applications/korvane.desktop
  ./usr/share/doc/korvane/copyright
  ./usr/share/korvane/korvane.HLP
  "./usr/share/metainfo/$appstream_id.metainfo.xml"
  "./usr/share/mime/packages/$mime_package"
  ./usr/share/icons/hicolor/scalable/apps/korvane.svg
)
for n in "${sizes[@]}"; do
  expected+=("./usr/share/icons/hicolor/${n}x${n}/apps/korvane.png")
done
files=$(echo "$listing" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ "$files" != "$wanted" ]]; then
  diff <(echo "$wanted") <(echo "$files") >&2 || true
  fail "package files differ from the expected list (< expected, > packaged)"
fi
echo "$listing" | awk '$2 != "root/root" { bad = 1; print "not root/root: " $0 } END { exit bad }' >&2 ||
  fail "files not owned by root"
mode_of() { echo "$listing" | awk -v f="$1" '$6 == f { print $1 }'; }
for f in "${expected[@]}"; do
  want=-rw-r--r--
  [[ $f == ./usr/bin/* ]] && want=-rwxr-xr-x
  [[ $(mode_of "$f") == "$want" ]] || fail "$f is $(mode_of "$f"), not $want"
done
# Directories only on the way to the files: no stray empty folders.
dirs=$(echo "$listing" | awk '$1 ~ /^d/ { sub(/\/$/, "", $6); print $6 }' | LC_ALL=C sort)
parents=$(for f in "${expected[@]}"; do d=${f%/*}; while [[ $d == ./* ]]; do echo "$d"; d=${d%/*}; done; done |
  LC_ALL=C sort -u)
[[ "$dirs" == "$parents" ]] || { diff <(echo "$parents") <(echo "$dirs") >&2 || true; fail "unexpected folders"; }

# The binary in the package is stripped: the release package carries no
# debug information.
rm -rf "$out/extract"
dpkg-deb -x "$deb" "$out/extract"
if command -v file >/dev/null; then
  file "$out/extract/usr/bin/korvane" | grep ', stripped' >/dev/null || fail "usr/bin/korvane is not stripped"
fi
# The help file the program reads, as the build tree has it beside the program.
cmp "$out/extract/usr/share/korvane/korvane.HLP" "$build/korvane.HLP" ||
  fail "usr/share/korvane/korvane.HLP is not the build tree's help file"

# The licence: Debian's machine-readable form, the program's MIT licence
# word for word, and where the licences of Qt and the rest are.
copyright="$out/extract/usr/share/doc/korvane/copyright"
head -n1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable form"
grep -qxF 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
license="$(dirname "$0")/../../LICENSE"
sed -n '/^License: Expat$/,$p' "$copyright" | sed '1d; s/^ //; s/^\.$//' | cmp -s - "$license" ||
  fail "the copyright file's licence text is not LICENSE's"
if ! grep -q 'libqt6core6' "$copyright" || ! grep -q '/usr/share/doc/<package>/copyright' "$copyright"; then
  fail "the copyright file does not say where Qt's licences are"
fi
echo "package $(basename "$deb") as expected"
