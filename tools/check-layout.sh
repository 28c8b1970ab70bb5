#!/usr/bin/env bash
# Checks the tree's layering: every call of the operating system stays in
# platform/ (tests, benchmarks and tools aside), nothing outside app/ includes
# from app/, and no file keeps a name that does not say what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

# What a check found, under its heading; anything found fails the run.
report() {
  if [ -n "$2" ]; then
    echo "$1" >&2
    echo "$2" >&2
    status=1
  fi
}

system_headers='#include <(unistd|fcntl|signal|csignal|pwd|grp|dirent|poll|termios|sys/[a-z_]+)\.h?>'
report "System headers outside platform/:" "$(git ls-files '*.cpp' '*.h' |
  grep -Ev '^(platform|tests|bench|tools)/' | xargs -r grep -EHn "$system_headers" || true)"

# The top folder's name is put together here, so that this script does not
# read as an include of it.
top=app
report "Includes from $top/ outside $top/:" "$(git ls-files '*.cpp' '*.h' |
  grep -Ev "^($top|tests|bench)/" | xargs -r grep -Hn "#include \"$top/" || true)"

report "Files named after the old project instead of what they hold:" \
  "$(git ls-files | grep -Ei '(^|/)(unit[0-9]|project1|aboutman|zem)[^/]*$' || true)"

[ "$status" -eq 0 ] && echo "layout: platform calls, includes and file names in order"
exit "$status"
