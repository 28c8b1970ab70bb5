#!/usr/bin/env bash
# korvane-cli.exe prints the same UTF-8 bytes as the Linux korvane-cli for
# the same save, LF line ends included: the table of show, the JSON of
# export, the differences of diff. Needs the Linux program (the Linux build's
# korvane-cli, KORVANE_LINUX_CLI); skipped (77) without it, failed under CI=true.
#   check_cli_output.sh WINE_RUN CLI_EXE SAVE
set -euo pipefail
wine_run="$1"
cli="$2"
save="$3"
linux="${KORVANE_LINUX_CLI:-}"
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
if [ -z "$linux" ] || [ ! -x "$linux" ]; then
  skip "no Linux korvane-cli to compare with (KORVANE_LINUX_CLI)"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$save" "$work/save1.fts"
cp "$save" "$work/save2.fts"
# One slot changed in the second, through the Linux program.
XDG_DATA_HOME="$work/data" "$linux" set "$work/save2.fts" character 3 level=42 >/dev/null
status=0
for command in "show save1.fts" "show save2.fts" "export save1.fts" "diff save1.fts save2.fts"; do
  read -ra words <<<"$command"
  code_linux=0
  code_windows=0
  (cd "$work" && LANG=C.UTF-8 XDG_DATA_HOME="$work/data" "$linux" "${words[@]}") >"$work/linux.out" || code_linux=$?
  (cd "$work" && "$wine_run" "$cli" "${words[@]}") >"$work/windows.out" || code_windows=$?
  if [ "$code_linux" != "$code_windows" ] || ! cmp -s "$work/linux.out" "$work/windows.out"; then
    echo "FAIL: korvane-cli $command (exit $code_linux on Linux, $code_windows on Windows)"
    diff "$work/linux.out" "$work/windows.out" | head -20 || true
    status=1
  else
    echo "same: korvane-cli $command ($(wc -l <"$work/linux.out") lines)"
  fi
done
exit "$status"
