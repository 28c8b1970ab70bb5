#!/usr/bin/env bash
# Runs shellcheck (Debian's package) over every shell script of the tree: each
# tracked *.sh file and each tracked file that starts with a shell's #! line
# (.ci/run). Sourced files say their shell in a "# shellcheck shell=bash" line.
# Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v shellcheck >/dev/null || { echo "check-scripts: shellcheck is missing (Debian package shellcheck)" >&2; exit 1; }
scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh ]] || head -n1 -- "$file" | grep -Eq '^#!(/usr)?/bin/(env )?(ba|da)?sh\b'; then
    scripts+=("$file")
  fi
done < <(git ls-files -z)
# -x follows the files a script sources, where their names are plain.
shellcheck -x "${scripts[@]}"
echo "check-scripts: ${#scripts[@]} scripts pass shellcheck"
