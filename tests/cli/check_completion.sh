#!/usr/bin/env bash
# The bash completion of korvane-cli, sourced as bash-completion would and
# asked for the next word of some command lines, against the built program.
#   check_completion.sh COMPLETION_FILE BIN_DIR
set -euo pipefail
completion=$1
PATH=$2:$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch save1.fts save2.fts
export XDG_DATA_HOME=$work/data
# shellcheck source=/dev/null
source "$completion"
failures=0

# complete WORDS... -- EXPECTED...: the line so far (its last word the one
# being typed) and what the completion must offer, in any order.
complete_line() {
  local words=()
  while [[ $1 != -- ]]; do words+=("$1"); shift; done
  shift
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  set +e # compgen fails when nothing matches, as it may
  _korvane_cli
  set -e
  local got wanted
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
  wanted=$(printf '%s\n' "$@" | LC_ALL=C sort)
  if [[ $got != "$wanted" ]]; then
    echo "FAIL: '${words[*]}': offered"$'\n'"$got"$'\n'"not"$'\n'"$wanted" >&2
    failures=$((failures + 1))
  else
    echo "ok: '${words[*]}'"
  fi
}

complete_line korvane-cli '' -- show set export import diff history restore help --help --version
complete_line korvane-cli s -- show set
complete_line korvane-cli set save -- save1.fts save2.fts
complete_line korvane-cli set save1.fts '' -- character mecha --no-backup --force --quiet --dry-run --help
complete_line korvane-cli set save1.fts mecha 3 d -- durability=
complete_line korvane-cli set save1.fts character 0 level=5 '' -- level= exp= command= \
  --no-backup --force --quiet --dry-run --help
complete_line korvane-cli set save1.fts character 3 --d -- --dry-run
complete_line korvane-cli help re -- restore
complete_line korvane-cli import save1.fts - '' -- --no-backup --force --quiet --dry-run --help
complete_line korvane-cli show --j -- --json

# The kept versions of a save, after a write made one.
printf '\0%.0s' $(seq 28672) > save1.fts
korvane-cli set save1.fts character 0 level=5 --quiet
version=$(korvane-cli history save1.fts | awk 'NR == 2 { print $1 }')
[[ -n $version ]] || { echo "FAIL: no version kept" >&2; exit 1; }
complete_line korvane-cli restore save1.fts 2 -- "$version"

[[ $failures -eq 0 ]]
