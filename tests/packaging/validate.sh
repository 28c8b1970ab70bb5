#!/usr/bin/env bash
# Runs one validator on one installed file; exits 77 (a skip) only when the
# validator is not installed.
#   validate.sh FILE COMMAND ARGS...   (FILE is appended to the command)
set -uo pipefail
file=$1 tool=$2
shift
if ! command -v "$tool" >/dev/null; then
  echo "SKIP: $tool is not installed"
  exit 77
fi
[[ -f $file ]] || { echo "FAIL: $file is missing" >&2; exit 1; }
"$@" "$file"
