#!/usr/bin/env bash
# Runs one validator on one installed file; fails when the validator fails
# or remarks on anything worse than an info: an error, a warning or a hint
# (desktop-file-validate's "FILE: hint: ...", appstreamcli's "W: ..."). Exits
# 77 (a skip; under CI=true a failure) only when the validator is not
# installed.
#   validate.sh FILE COMMAND ARGS...   (FILE is appended to the command)
set -uo pipefail
file=$1 tool=$2
shift
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
command -v "$tool" >/dev/null || skip "$tool is not installed"
[[ -f $file ]] || { echo "FAIL: $file is missing" >&2; exit 1; }
out=$("$@" "$file" 2>&1)
rc=$?
[[ -n $out ]] && echo "$out"
if [[ $rc -ne 0 ]]; then
  echo "FAIL: $tool exited with $rc" >&2
  exit 1
fi
if grep -Eq '^(E|W): |: (error|warning|hint): ' <<< "$out"; then
  echo "FAIL: $tool has remarks on $file" >&2
  exit 1
fi
exit 0
