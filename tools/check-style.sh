#!/usr/bin/env bash
# The style check CI runs: every tracked C++ file as .clang-format has it, and
# no name that breaks the naming rules of .clang-tidy.
#
#   tools/check-style.sh [BUILD]
#
# BUILD (default: build) is a configured and built tree with
# compile_commands.json (-DCMAKE_EXPORT_COMPILE_COMMANDS=ON); the naming check
# needs its generated ui_*.h and *.moc files. CLANG_FORMAT and CLANG_TIDY
# choose other binaries than the version 14 ones the rules are written for.
set -euo pipefail

root="$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"
build="${1:-$root/build}"
if [ ! -d "$build" ]; then
  echo "check-style: no build folder $build" >&2
  exit 2
fi
build="$(cd "$build" && pwd)"
clang_format="${CLANG_FORMAT:-clang-format-14}"
clang_tidy="${CLANG_TIDY:-clang-tidy-14}"
jobs="${KORVANE_JOBS:-$(nproc)}"

for tool in "$clang_format" "$clang_tidy"; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-style: $tool not found (apt-get install clang-format-14 clang-tidy-14)" >&2
    exit 2
  fi
done
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-style: no $build/compile_commands.json;" \
    "configure with cmake -DCMAKE_EXPORT_COMPILE_COMMANDS=ON and build once" >&2
  exit 2
fi

cd "$root"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# Formatting.
git ls-files -z -- '*.cpp' '*.h' ':!:tests/fuzz/corpus' >"$work/sources"
xargs -0 -r -n 16 -P "$jobs" "$clang_format" --dry-run --Werror <"$work/sources" \
  >/dev/null 2>"$work/format.log" || true
sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$work/format.log" \
  | sed "s|^$root/||" | sort -u >"$work/unformatted"
if [ -s "$work/unformatted" ]; then
  echo "check-style: these files are not formatted as .clang-format says:"
  sed 's/^/  /' "$work/unformatted"
  echo "Reformat them with: git ls-files -z '*.cpp' '*.h' | xargs -0 $clang_format -i"
  status=1
elif grep -q . "$work/format.log"; then
  # Anything else clang-format said, such as an unreadable .clang-format.
  cat "$work/format.log"
  status=1
fi

# Naming. The project's own sources that the build compiles: generated files
# are not tracked, and the fuzz targets build only with clang's fuzzer flags.
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u >"$work/compiled"
git ls-files -- '*.cpp' ':!:tests/fuzz' | sed "s|^|$root/|" | sort -u >"$work/tracked"
comm -12 "$work/compiled" "$work/tracked" >"$work/tidy-files"
if [ ! -s "$work/tidy-files" ]; then
  echo "check-style: $build/compile_commands.json names none of the project's sources" >&2
  exit 2
fi

mkdir "$work/tidy"
export clang_tidy build work
# One log per file: parallel runs writing to one stream would mix their lines.
# shellcheck disable=SC2016 # expanded by the inner shell
xargs -r -P "$jobs" -I{} bash -c '
  log="$work/tidy/$(printf %s "$1" | tr / _).log"
  "$clang_tidy" -p "$build" --quiet --warnings-as-errors="*" \
    --extra-arg=-Wno-unknown-warning-option "$1" >"$log" 2>&1 || echo "$1" >>"$work/tidy-failed"
' _ {} <"$work/tidy-files"

# A header included by several files reports the same name once for each.
cat "$work"/tidy/*.log | grep -E '(^|: )(error|warning): ' | sort -u >"$work/tidy-problems" || true
if [ -s "$work/tidy-problems" ] || [ -s "$work/tidy-failed" ]; then
  echo "check-style: clang-tidy found these problems:"
  sed "s|^$root/||; s/^/  /" "$work/tidy-problems"
  if grep -q "file not found" "$work/tidy-problems"; then
    echo "A generated header is missing: build $build once before the check."
  fi
  if [ ! -s "$work/tidy-problems" ]; then
    # Failed without a diagnostic: show what it said instead.
    while read -r file; do
      cat "$work/tidy/$(printf %s "$file" | tr / _).log"
    done <"$work/tidy-failed"
  fi
  status=1
fi

if [ "$status" -eq 0 ]; then
  echo "check-style: $(tr -cd '\0' <"$work/sources" | wc -c) files formatted," \
    "$(wc -l <"$work/tidy-files") sources without naming problems"
fi
exit "$status"
