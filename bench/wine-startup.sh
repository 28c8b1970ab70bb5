#!/usr/bin/env bash
# Start-up under Wine: korvane.exe's own start-up (startup_probe.exe, the
# entry of app/main.cpp with the idle probe) against a bare Qt program that
# shows one QLabel of Japanese text (text_window.exe) and one that shows an
# empty window (bare_window.exe), each from the moment it is started until
# its window is shown and its event loop idle (the probe's line on standard
# output). All three are built with the same MinGW flags and resources as
# korvane.exe and run from one copy of the shipped folder (the zip's DLLs,
# plugins and translations, nothing from WINEPATH), on Qt's windows platform
# in a private Xvfb. One unmeasured start of each, then 20 turns in
# rotating order; prints the medians and the ratio of each turn (min /
# median / max).
#   $1  the Windows build folder (tools/windows/build.sh), with its package
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shipped="$build/packages/korvane-$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")-windows-x64"
[ -f "$shipped/korvane.exe" ] || { echo "no $shipped/korvane.exe (tools/windows/build.sh packs it)" >&2; exit 1; }
probes=(startup_probe text_window bare_window)
cmake --build "$build" --target "${probes[@]}" >/dev/null

unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
# shellcheck source=bench/wine-bench.sh
. "$here/bench/wine-bench.sh"
wine_bench_start wine-startup

# The shipped folder with the probes beside korvane.exe, stripped as pack.sh
# strips what it ships.
folder="$work/KORVANE"
cp -r "$shipped" "$folder"
for probe in "${probes[@]}"; do
  x86_64-w64-mingw32-strip -o "$folder/$probe.exe" "$build/bench/$probe.exe"
done

python3 - "$folder" "${probes[@]}" <<'PY'
import statistics, subprocess, sys, time
folder, programs = sys.argv[1], sys.argv[2:]

failures = []

def start(program):
    """Seconds from the start until the probe's line, or None."""
    began = time.monotonic()
    child = subprocess.Popen(["timeout", "60", "wine", program + ".exe"], cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    line = child.stdout.readline()
    ready = time.monotonic() - began
    child.stdout.read()
    code = child.wait()
    if code == 0 and line.strip() == b"idle":
        return ready
    failures.append("%s.exe: exit %d, first line %r, %s" % (program, code, line,
                                                        child.stderr.read()[-400:].decode(errors="replace")))
    return None

# One unmeasured start of each fills the caches a user's second start finds.
# A fresh prefix's first starts may still meet Wine setting itself up, so
# each has three tries; no measured start has more than one.
for p in programs:
    if all(start(p) is None for _ in range(3)):
        sys.exit("%s.exe did not reach an idle shown window under Wine:\n%s" % (p, "\n".join(failures)))
if failures:
    print("unmeasured starts that failed first: " + "; ".join(failures), file=sys.stderr)
times = {p: [] for p in programs}
for turn in range(20):
    for p in programs[turn % len(programs):] + programs[:turn % len(programs)]:
        t = start(p)
        if t is None:
            sys.exit("%s.exe did not reach an idle shown window under Wine:\n%s" % (p, failures[-1]))
        times[p].append(t * 1e3)
program, label, empty = (times[p] for p in programs)
ratios = sorted(a / b for a, b in zip(program, label))
ratio = statistics.median(program) / statistics.median(label)
print("| Start-up to an idle shown window (Wine) | %.1f ms | %.1f ms (bare Qt, one QLabel, shipped alike) | %.2f (turns %.2f / %.2f / %.2f) | ≤ 1.05 × | %s |"
      % (statistics.median(program), statistics.median(label), ratio, ratios[0], statistics.median(ratios), ratios[-1],
         "met" if ratio <= 1.05 else "**missed**"))
empties = sorted(a / b for a, b in zip(program, empty))
print("|   the same against one empty window (Wine) | %.1f ms | %.1f ms (bare Qt, one empty window) | %.2f (turns %.2f / %.2f / %.2f) |  |  |"
      % (statistics.median(program), statistics.median(empty), statistics.median(program) / statistics.median(empty),
         empties[0], statistics.median(empties), empties[-1]))
PY
