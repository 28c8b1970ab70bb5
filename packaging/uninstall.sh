#!/usr/bin/env bash
# Takes a source install (cmake --install) away again:
#   1. every file the install listed in its manifest;
#   2. then the MIME database, the menu's MIME cache (mimeinfo.cache) and the
#      hicolor icon cache under that prefix are built again without them;
#      where no MIME package, menu entry or icon is left, the generated files
#      go instead (never for /usr/share/mime, the system's database);
#   3. last the folders the install had to make, as far as they are empty.
# Nothing else is touched: the saves, the window placements in
# ~/.config/korvane/ and the history in ~/.local/share/korvane/ stay.
#
#   packaging/uninstall.sh [MANIFEST]
#
# MANIFEST is the build folder's install_manifest.txt (the default is
# build/install_manifest.txt); the folders the install made are read from
# install_folders.txt beside it (install_folders_<component>.txt for
# install_manifest_<component>.txt). Run it as the user who installed: root
# for /usr/local.
set -euo pipefail

fail() { echo "uninstall: $*" >&2; exit 1; }
have() { command -v "$1" >/dev/null; }
# any DIR FIND-TESTS...: whether DIR holds an entry that passes the tests.
any() { [[ -d $1 ]] && [[ -n $(find "$1" -mindepth 1 "${@:2}" -print -quit) ]]; }

manifest=${1:-build/install_manifest.txt}
[[ -f $manifest ]] || fail "no manifest '$manifest' (install_manifest.txt in the build folder)"
name=${manifest##*/}
folders=
if [[ $name == install_manifest*.txt ]]; then
  folders=$(dirname "$manifest")/install_folders${name#install_manifest}
fi

paths=()
while IFS= read -r path || [[ -n $path ]]; do
  [[ -n $path ]] || continue
  [[ $path == /* ]] || fail "the manifest holds a path that is not absolute: '$path'"
  paths+=("$path")
done < "$manifest"
# Nothing goes unless everything can go.
for path in "${paths[@]}"; do
  if [[ -e $path || -L $path ]] && [[ ! -w ${path%/*} ]]; then
    fail "no permission to remove $path; run this as the user who installed (with sudo for /usr/local)"
  fi
done

# 1. The files; on the way, where the MIME packages, menu entries and icons are.
mime='' applications='' hicolor=''
removed=0
for path in "${paths[@]}"; do
  case $path in
    */mime/packages/*.xml) mime=${path%/packages/*} ;;
    */applications/*.desktop) applications=${path%/*} ;;
    */icons/hicolor/*) hicolor=${path%%/icons/hicolor/*}/icons/hicolor ;;
  esac
  if [[ -L $path || -f $path ]]; then
    rm -f -- "$path"
    echo "removed $path"
    removed=$((removed + 1))
  elif [[ -e $path ]]; then
    echo "uninstall: left $path alone: it is not a file" >&2
  fi
done

# 2. The caches. The MIME database: what update-mime-database writes beside
# packages/ (plus one folder per media type holding a file per type).
if [[ -n $mime && -d $mime ]]; then
  if have update-mime-database; then
    update-mime-database "$mime"
  fi
  if ! any "$mime/packages" -type f && [[ $mime != /usr/share/mime ]]; then
    for f in mime.cache globs globs2 magic aliases subclasses types icons generic-icons \
             XMLnamespaces treemagic version application/x-korvane-save.xml; do
      rm -f -- "${mime:?}/$f"
    done
    find "$mime" -mindepth 1 -depth -type d -empty -delete
    rmdir -- "$mime" 2>/dev/null || true
    echo "removed the MIME database in $mime: no package is left there"
  elif ! have update-mime-database; then
    echo "uninstall: update-mime-database is not installed; $mime still lists application/x-korvane-save" >&2
  fi
fi

if [[ -n $applications && -d $applications ]]; then
  if ! any "$applications" -name '*.desktop'; then
    rm -f -- "$applications/mimeinfo.cache"
  elif have update-desktop-database; then
    update-desktop-database -q "$applications"
  elif [[ -f $applications/mimeinfo.cache ]]; then
    echo "uninstall: update-desktop-database is not installed; $applications/mimeinfo.cache still names korvane.desktop" >&2
  fi
fi

if [[ -n $hicolor && -d $hicolor ]]; then
  if ! any "$hicolor" -type f ! -name icon-theme.cache; then
    rm -f -- "$hicolor/icon-theme.cache"
  elif [[ -f $hicolor/icon-theme.cache ]]; then
    if have gtk-update-icon-cache; then
      gtk-update-icon-cache -q -f -t "$hicolor"
    else
      echo "uninstall: gtk-update-icon-cache is not installed; $hicolor/icon-theme.cache still names korvane" >&2
    fi
  fi
fi

# 3. The folders the install made, the deepest first, each only when empty.
if [[ -n $folders && -f $folders ]]; then
  while IFS= read -r dir; do
    [[ $dir == /* && -d $dir && ! -L $dir ]] || continue
    if rmdir -- "$dir" 2>/dev/null; then
      echo "removed folder $dir"
    fi
  done < <(LC_ALL=C sort -r "$folders")
  rm -f -- "$folders"
fi

echo "uninstall: $removed files removed"
