#!/usr/bin/env bash
# korvane-cli.exe names the system's reason of the call that failed, in
# English: a read-only save, a folder given as a save, and a full disk (a
# small tmpfs, filled up; needs root to mount it: skipped (77) without,
# failed under CI=true).
#   check_cli_reasons.sh WINE_RUN CLI_EXE SAVE
set -euo pipefail
wine_run="$1"
cli="$2"
save="$3"
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
work="$(mktemp -d)"
full="$work/full"
trap 'if mountpoint -q "$full"; then umount "$full"; fi; rm -rf "$work"' EXIT
status=0
# expect WHAT TEXT -- ARGUMENTS: korvane-cli.exe ends with 3 and says TEXT.
expect() {
  local what="$1" text="$2"
  shift 3
  local code=0
  (cd "$work" && LANG=C "$wine_run" "$cli" "$@") >"$work/out" 2>"$work/err" || code=$?
  if [ "$code" != 3 ] || ! grep -qF -- "$text" "$work/err"; then
    echo "FAIL: $what: exit $code, said:"
    head -5 "$work/err"
    status=1
  else
    echo "right: $what: $(head -1 "$work/err")"
  fi
}

cp "$save" "$work/readonly.fts"
chmod 0444 "$work/readonly.fts"
expect "a read-only save" "could not be written: Permission denied" -- \
  set readonly.fts character 5 level=42 --no-backup
mkdir "$work/folder.fts"
expect "a folder" "cannot be read: Is a directory" -- show folder.fts

mkdir "$full"
if ! mount -t tmpfs -o size=64k tmpfs "$full" 2>/dev/null; then
  skip "no tmpfs could be mounted for the full disk (needs root)"
fi
# A save a little shorter than a whole one, so that the write grows it into
# room that is not there.
head -c 28000 "$save" >"$full/save1.fts"
dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
expect "a full disk" "could not be written: No space left on device" -- \
  set full/save1.fts mecha 31 mobility=1 --no-backup --force
exit "$status"
