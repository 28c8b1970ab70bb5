#!/usr/bin/env bash
# korvane-cli.exe set of one field of a 64 MiB save under Wine, against the
# same three copies by hand under the same Wine: three `cmd /c copy` (the
# .BAK, the history copy and the new save). The two take turns, 18 turns
# after five unmeasured sets that fill the history to its bound; prints the
# medians and the ratio of each turn (min / median / max).
#   $1  the Windows build folder (tools/windows/build.sh), with korvane-cli.exe
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
cli="$build/korvane-cli.exe"
[ -f "$cli" ] || { echo "no $cli" >&2; exit 1; }
KORVANE_WINDOWS_QT="$(bash "$here/tools/windows/qt.sh" 2>/dev/null | tail -1)"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
WINEPATH="$(windows_path "$KORVANE_WINDOWS_QT/bin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(windows_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH

# shellcheck source=bench/wine-bench.sh
. "$here/bench/wine-bench.sh"
wine_bench_start wine-set

save="$work/save1.fts"
head -c $((64 << 20)) /dev/urandom >"$save"
sync "$save"
w_save="$(windows_path "$save")"
now() { date +%s%N; }
# Each set is given its own level ($1), so that every one changes the file:
# a set that changes nothing writes nothing. It runs in a subshell, which
# keeps no counter of its own.
set_once() {
  local start
  start=$(now)
  timeout 120 wine "$cli" set "$w_save" character 0 "level=$1" >/dev/null 2>&1 || {
    echo -1
    return
  }
  echo $(($(now) - start))
}
copies_once() {
  local start name
  start=$(now)
  for name in save1.BAK copy.fts new.fts; do
    timeout 120 wine cmd /c copy /y "$w_save" "$(windows_path "$work/$name")" >/dev/null 2>&1 || {
      echo -1
      return
    }
  done
  echo $(($(now) - start))
}
for turn in 1 2 3 4 5; do
  if [ "$(set_once "$turn")" -lt 0 ] || [ "$(copies_once)" -lt 0 ]; then
    echo "korvane-cli.exe set or a copy failed under Wine" >&2
    exit 1
  fi
done
sets=()
copies=()
for turn in $(seq 6 23); do
  if [ $((turn % 2)) -eq 0 ]; then
    sets+=("$(set_once "$turn")")
    copies+=("$(copies_once)")
  else
    copies+=("$(copies_once)")
    sets+=("$(set_once "$turn")")
  fi
done
python3 - "${sets[*]}" "${copies[*]}" <<'PY'
import statistics, sys
sets = [int(x) / 1e6 for x in sys.argv[1].split()]
copies = [int(x) / 1e6 for x in sys.argv[2].split()]
if min(sets + copies) < 0:
    sys.exit("korvane-cli.exe set or a copy failed under Wine")
ratios = sorted(s / c for s, c in zip(sets, copies))
ratio = statistics.median(sets) / statistics.median(copies)
print("| korvane-cli.exe set, 64 MiB save (Wine) | %.1f ms | %.1f ms (3 × cmd /c copy) | %.2f (turns %.2f / %.2f / %.2f) | ≤ 1.15 × | %s |"
      % (statistics.median(sets), statistics.median(copies), ratio, ratios[0], statistics.median(ratios), ratios[-1],
         "met" if ratio <= 1.15 else "**missed**"))
PY
