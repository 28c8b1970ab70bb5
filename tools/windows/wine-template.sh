# shellcheck shell=bash
# Sourced by the scripts that run a Windows program in a prefix of its own: a
# fresh prefix made from the prepared one (KORVANE_WINE_TEMPLATE, made by
# wine-prefix.sh), hard links for its files and copies of the registry files
# Wine rewrites, ended and removed when the script exits.
#   copy_wine_template NAME   the temporary folder's name begins with NAME
copy_wine_template() {
  local hive
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
  export WINEPREFIX
  cp -al "$KORVANE_WINE_TEMPLATE/." "$WINEPREFIX/"
  for hive in system.reg user.reg userdef.reg; do
    cp --remove-destination "$KORVANE_WINE_TEMPLATE/$hive" "$WINEPREFIX/$hive"
  done
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
}
