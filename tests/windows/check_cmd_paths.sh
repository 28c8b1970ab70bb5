#!/usr/bin/env bash
# korvane-cli.exe started by cmd as a user types it: a Japanese folder and
# name, ".\", "..\" and another letter case, all in one cmd session so that
# they meet one history. Each spelling writes to or lists the same save.
#   check_cmd_paths.sh WINE_RUN CLI_EXE SAVE
set -euo pipefail
wine_run="$1"
cli="$2"
save="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/日本語"
cp "$save" "$work/日本語/セーブ.fts"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
folder="$(windows_path "$work/日本語")"
exe="$(windows_path "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")")"
fail() {
  echo "FAIL: $*"
  cat "$work/out"
  exit 1
}

# cmd's own "&&" chains the steps; a failed step ends the chain.
code=0
"$wine_run" cmd /c cd /d "$folder" "&&" "$exe" set '.\セーブ.fts' mecha 1 durability=500 \
  "&&" "$exe" set "$folder\\セーブ.fts" mecha 1 durability=501 \
  "&&" "$exe" history '..\日本語\セーブ.FTS' >"$work/out" 2>&1 || code=$?
tr -d '\r' <"$work/out" >"$work/text"
[ "$code" = 0 ] || fail "cmd ended with $code"
[ "$(grep -c ' written: mecha 1: durability\.' "$work/text")" = 2 ] || fail "not both writes were reported"
grep -qF '.\セーブ.fts written' "$work/text" || fail "the report does not name the file as typed"
versions="$(grep -cE '^[0-9]{8}T[0-9]{6}\.[0-9]{3}Z\.fts ' "$work/text" || true)"
[ "$versions" = 2 ] || fail "history through ..\\ and another case lists $versions versions, not the 2 the other spellings kept"
[ -f "$work/日本語/セーブ.BAK" ] || fail "no .BAK beside the save"
echo "right: one save and one history for .\\, the full path, ..\\ and another letter case"
