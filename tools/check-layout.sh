#!/usr/bin/env bash
# Checks the tree's layering: every call of the operating system stays in
# platform/ (tests, benchmarks and tools aside), nothing outside app/ includes
# from app/, and no file keeps a name that does not say what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

system_headers='#include <(unistd|fcntl|signal|csignal|pwd|grp|dirent|poll|termios|sys/[a-z_]+)\.h?>'
found=$(git ls-files '*.cpp' '*.h' | grep -Ev '^(platform|tests|bench|tools)/' |
  xargs -r grep -EHn "$system_headers" || true)
if [ -n "$found" ]; then
  echo "System headers outside platform/:" >&2
  echo "$found" >&2
  status=1
fi

found=$(git ls-files '*.cpp' '*.h' | grep -Ev '^(app|tests|bench)/' |
  xargs -r grep -Hn '#include "app/' || true)
if [ -n "$found" ]; then
  echo "Includes from app/ outside app/:" >&2
  echo "$found" >&2
  status=1
fi

found=$(git ls-files | grep -Ei '(^|/)(unit[0-9]|project1|aboutman|zem)[^/]*$' || true)
if [ -n "$found" ]; then
  echo "Files named after the old project instead of what they hold:" >&2
  echo "$found" >&2
  status=1
fi

[ "$status" -eq 0 ] && echo "layout: platform calls, includes and file names in order"
exit "$status"
