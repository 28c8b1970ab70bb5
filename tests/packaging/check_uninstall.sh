#!/usr/bin/env bash
# Installs the program's component from the build tree and takes it away
# again with packaging/uninstall.sh, both without DESTDIR, as a source
# install is done:
#   1. into a fresh prefix: afterwards the prefix is gone, caches and all;
#   2. into the ~/.local of a made-up home that already holds other
#      programs' files and caches, a save, the window placements and the
#      history: afterwards exactly the same paths are there, the user's files
#      unchanged, and the caches list the others and no longer korvane.
#   check_uninstall.sh BUILD_DIR COMPONENT WORK_DIR SOURCE_DIR
set -euo pipefail
build=$1 component=$2 work=$3 source=$4
uninstall=$source/packaging/uninstall.sh
type=application/x-korvane-save

fail() { echo "FAIL: $*" >&2; exit 1; }
have() { command -v "$1" >/dev/null; }
[[ -x $uninstall ]] || fail "$uninstall is missing or not executable"

# install PREFIX SAVED: installs, then keeps the manifest and the folder
# list in SAVED, as the build folder would keep them.
install_into() {
  cmake --install "$build" --component "$component" --prefix "$1"
  mkdir -p "$2"
  cp "$build/install_manifest_$component.txt" "$build/install_folders_$component.txt" "$2/"
}

rm -rf "$work"
mkdir -p "$work"

echo "== 1. a fresh prefix"
prefix=$work/fresh/prefix
install_into "$prefix" "$work/fresh/record"
[[ -x $prefix/bin/korvane ]] || fail "nothing installed into $prefix"
if have update-mime-database; then
  grep -q "$type" "$prefix/share/mime/globs2" || fail "the install built no MIME database"
fi
"$uninstall" "$work/fresh/record/install_manifest_$component.txt"
if [[ -e $prefix ]]; then
  find "$prefix" >&2
  fail "the prefix is still there after the uninstall"
fi
[[ -f $work/fresh/record/install_manifest_$component.txt ]] || fail "the uninstall took the manifest away"
[[ ! -e $work/fresh/record/install_folders_$component.txt ]] || fail "the folder list is still there"
# Again: with everything gone already it does nothing and says so.
out=$("$uninstall" "$work/fresh/record/install_manifest_$component.txt")
[[ $out == *"0 files removed"* ]] || fail "a second uninstall says: $out"

echo "== 2. ~/.local of a home in use"
home=$work/home
prefix=$home/.local
mkdir -p "$home/.config/korvane" "$home/.local/share/korvane/history" "$home/KORVANE" \
         "$prefix/share/mime/packages" "$prefix/share/applications" \
         "$prefix/share/icons/hicolor/48x48/apps" "$prefix/bin"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\r\n"Top"=dword:00000010\r\n' \
  > "$home/.config/korvane/HKEY_LOCAL_MACHINE.reg"
printf 'an earlier save\0' > "$home/.local/share/korvane/history/save1.fts"
printf 'a save\0\1\2' > "$home/KORVANE/save1.fts"
cat > "$prefix/share/mime/packages/other.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-other-program">
    <comment>Other program file</comment>
    <glob pattern="*.otherprogram"/>
  </mime-type>
</mime-info>
EOF
cat > "$prefix/share/applications/other.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Other
Exec=other %f
Icon=other
MimeType=application/x-other-program;
EOF
cp "$source/resources/icons/hicolor/32x32/apps/korvane.png" "$prefix/share/icons/hicolor/48x48/apps/other.png"
printf '#!/bin/sh\n' > "$prefix/bin/other"
chmod +x "$prefix/bin/other"
# The caches the other programs left, as their install would.
have update-mime-database && XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime"
have update-desktop-database && update-desktop-database -q "$prefix/share/applications"
have gtk-update-icon-cache && gtk-update-icon-cache -q -f -t "$prefix/share/icons/hicolor"

listing() { (cd "$home" && find . | LC_ALL=C sort); }
user_files=(.config/korvane/HKEY_LOCAL_MACHINE.reg .local/share/korvane/history/save1.fts KORVANE/save1.fts
            .local/share/mime/packages/other.xml .local/share/applications/other.desktop
            .local/share/icons/hicolor/48x48/apps/other.png .local/bin/other)
sums() { (cd "$home" && sha256sum "${user_files[@]}"); }
before=$(listing)
sums_before=$(sums)

install_into "$prefix" "$work/home-record"
[[ -x $prefix/bin/korvane ]] || fail "nothing installed into $prefix"
if have update-mime-database; then
  grep -q ":$type:save\*\.fts" "$prefix/share/mime/globs2" || fail "the install left korvane out of the MIME database"
  grep -q ':application/x-other-program:' "$prefix/share/mime/globs2" || fail "the install lost the other type"
fi
if have update-desktop-database; then
  grep -q "^$type=korvane.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
    fail "the install left korvane out of mimeinfo.cache"
fi

"$uninstall" "$work/home-record/install_manifest_$component.txt"

after=$(listing)
if [[ $after != "$before" ]]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the home differs from before the install (< before, > after)"
fi
[[ $(sums) == "$sums_before" ]] || fail "a file of the user or of another program changed"
if have update-mime-database; then
  ! grep -q "$type" "$prefix/share/mime/globs2" || fail "globs2 still lists $type"
  ! grep -aq "$type" "$prefix/share/mime/mime.cache" || fail "mime.cache still lists $type"
  grep -q ':application/x-other-program:\*\.otherprogram' "$prefix/share/mime/globs2" ||
    fail "the MIME database lost the other type"
fi
if have update-desktop-database; then
  ! grep -q korvane "$prefix/share/applications/mimeinfo.cache" || fail "mimeinfo.cache still names korvane"
  grep -q '^application/x-other-program=other.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
    fail "mimeinfo.cache lost the other program"
fi
if have gtk-update-icon-cache; then
  ! grep -aq korvane "$prefix/share/icons/hicolor/icon-theme.cache" || fail "icon-theme.cache still names korvane"
  grep -aq other "$prefix/share/icons/hicolor/icon-theme.cache" || fail "icon-theme.cache lost the other icon"
fi
echo "installed and removed twice; nothing of korvane is left, nothing else is gone"
