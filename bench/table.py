#!/usr/bin/env python3
"""Prints the benchmark table: each measure beside its limit on this machine,
the ratio and the target. Reads the JSON files Google Benchmark wrote."""
import json
import os
import platform
import sys


def load(paths):
    """Returns the median (or single) run of each benchmark by name, every
    repetition of each, and the run's context."""
    runs, repetitions, context = {}, {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                runs[b["run_name"]] = {"error": b.get("error_message", "failed")}
                continue
            if b.get("run_type") == "iteration" and "repetitions" in b and b.get("repetitions", 1) > 1:
                repetitions.setdefault(b["run_name"], []).append(b)
                continue
            # With repetitions only the median counts; a single run stands as it is.
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            runs[b["run_name"]] = b
    return runs, repetitions, context


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def spread_text(low, mid, high):
    return "%.2f / %.2f / %.2f" % (low, mid, high)


def turn_spread(b, name="turn_ratio"):
    """The ratio of the medians, which the target is checked against, and
    beside it the min / median / max of the ratios turn by turn, where the
    benchmark gave them."""
    text = "%.2f" % b[name.replace("turn_", "")]
    if name + "_min" in b:
        text += " (turns %s)" % spread_text(b[name + "_min"], b[name], b[name + "_max"])
    return text


def per_unit(b, unit, which="real_time"):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b[which] * scale / {"ns": 1, "us": 1e3, "ms": 1e6}[unit]


def verdict(ok):
    return "met" if ok else "**missed**"


def machine():
    model = "?"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = "?"
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            memory = "%.0f GiB" % (int(f.readline().split()[1]) / 2**20)
    except OSError:
        pass
    return "%s, %d CPUs, %s RAM, Linux %s" % (model, os.cpu_count() or 0, memory, platform.release())


def main(paths):
    runs, repetitions, context = load(paths)
    rows = []

    def row(measure, value, limit, ratio, target, ok):
        rows.append((measure, value, limit, ratio, target, verdict(ok) if ok is not None else ""))

    def missing(name):
        b = runs.get(name)
        if b is None:
            return "not run"
        return b.get("error")

    # Accessors: nanoseconds per access, SaveImage against the plain loop.
    for size in ("28KiB", "64MiB"):
        for op in ("read", "write"):
            for bits in (8, 16, 32):
                base = "accessors/%s%d/%s" % (op, bits, size)
                image, plain = runs.get(base + "/SaveImage"), runs.get(base + "/plain")
                label = "%s %d-bit, random, %s image" % (op, bits, size.replace("KiB", " KiB").replace("MiB", " MiB"))
                if not image or not plain or "error" in image or "error" in plain:
                    row(label, "failed", "", "", "≤ 3 ×", False)
                    continue
                d = 1e9 / image["items_per_second"]
                p = 1e9 / plain["items_per_second"]
                row(label, "%.2f ns" % d, "%.2f ns (memcpy loop)" % p, "%.2f" % (d / p), "≤ 3 ×", d / p <= 3)

    # Whole file: Load + Save against cp + sync of the copy; peak memory.
    for size, label, target in (("28KiB", "28 KiB", None), ("64MiB", "64 MiB", 1.25), ("1GiB", "1 GiB", 1.25)):
        name = "files/%s/iterations:" % size
        b = next((v for k, v in runs.items() if k.startswith(name)), None)
        if not b or "error" in b:
            row("Load + Save, %s" % label, "failed", "", "", "", False)
            continue
        r = b["ratio"]
        row("Load + Save, %s (Load %s, Save %s)" % (label, secs(b["load_s"]), secs(b["save_s"])),
            secs(b["loadsave_s"]), "%s (cp + sync)" % secs(b["copy_s"]),
            turn_spread(b),
            "≤ 1.25 ×" if target else "", (r <= target) if target else None)
        if size != "28KiB":
            row("  of which fresh memory for %s" % label, secs(b["fresh_memory_s"]),
                "%s (cp + sync + fresh memory)" % secs(b["copy_s"] + b["fresh_memory_s"]),
                "%.2f" % b["ratio_with_memory"], "", None)
        if "guarded_write_s" in b:
            row("  the editors' whole write of %s (.BAK, history, Save)" % label, secs(b["guarded_write_s"]),
                "%s (Save alone)" % secs(b["save_s"]), "%.2f" % b["guarded_ratio"], "", None)
        over = b["over_MiB"]
        row("Peak memory, Load + Save of %s" % label, "%.1f MiB" % b["peak_MiB"],
            "%.1f MiB (file + baseline %.1f MiB)" % (b["file_MiB"] + b["baseline_MiB"], b["baseline_MiB"]),
            "%+.1f MiB" % over, "≤ file + 40 MiB", over <= 40)

    # Start-up: until the selection window is shown and the loop idle.
    for plat in ("offscreen", "xcb"):
        name = "startup/%s/iterations:" % plat
        b = next((v for k, v in runs.items() if k.startswith(name)), None)
        if b is None:
            continue
        if "error" in b:
            row("Start-up (%s)" % plat, "failed", "", "", "≤ 1.05 ×", False)
            continue
        # The target: a bare Qt window with one line of Japanese text, which
        # pays for the fonts and the translation as the program does.
        r = b["ratio_to_text"]
        row("Start-up to an idle shown window (%s)" % plat, "%.1f ms" % b["korvane_ms"],
            "%.1f ms (bare Qt, one QLabel)" % b["text_ms"],
            turn_spread(b, "turn_ratio_to_text"), "≤ 1.05 ×",
            r <= 1.05)
        row("  the same against one empty window", "%.1f ms" % b["korvane_ms"],
            "%.1f ms (bare Qt, one empty window)" % b["bare_ms"],
            turn_spread(b), "", None)

    # The comparison of two 64 MiB saves against memcmp of the same size, in
    # CPU time: the run is in process and one thread, and on a loaded
    # machine the wall time mostly says how long it waited for a CPU.
    plain = repetitions.get("compare/64MiB/memcmp", [])
    for case, label in (("equal", "equal images"), ("one_field", "one field and one other byte changed")):
        program = repetitions.get("compare/64MiB/%s/CompareSaves" % case, [])
        name = "CompareSaves, 64 MiB, %s" % label
        if not program or not plain:
            if "compare/64MiB/%s/CompareSaves" % case in runs or plain:
                row(name, "failed", "", "", "≤ 1.5 ×", False)
            continue
        p = sorted(per_unit(b, "ms", "cpu_time") for b in program)
        m = sorted(per_unit(b, "ms", "cpu_time") for b in plain)
        r = median(p) / median(m)
        row(name, "%.2f ms" % median(p), "%.2f ms (memcmp)" % median(m),
            "%.2f (fastest %.2f, slowest %.2f)" % (r, p[0] / m[0], p[-1] / m[-1]), "≤ 1.5 ×", r <= 1.5)

    # The windows: one about frame, one tab change, ShowSlot.
    about = runs.get("about/frame")
    if about and "error" not in about:
        t = per_unit(about, "ms")
        row("About box, one frame (scrollTicked)", "%.3f ms" % t, "100 ms (its tick)", "%.4f" % (t / 100),
            "< 2 ms", t < 2)
    painted = runs.get("about/frame_painted")
    if painted and "error" not in painted:
        t = per_unit(painted, "ms")
        row("  the same until painted and idle", "%.3f ms" % t, "100 ms", "%.4f" % (t / 100), "", None)
    for form, what in (("CharacterEditor", "character"), ("MechaEditor", "mecha")):
        for bench, label, target in (("tab_change", "one tab change (StoreSlot + ShowSlot)", 1.0),
                                     ("tab_change_painted", "  the same until painted and idle", None),
                                     ("ShowSlot", "ShowSlot", None),
                                     ("ShowSlot_painted", "  ShowSlot until painted and idle", None)):
            b = runs.get("editor/%s/%s" % (form, bench))
            if not b or "error" in b:
                if b is not None:
                    row("%s (%s editor): %s" % (form, what, label.strip()), "failed", "", "", "", False)
                continue
            t = per_unit(b, "ms")
            row(("  " if label.startswith("  ") else "") + "%s (%s editor): %s" % (form, what, label.strip()),
                "%.3f ms" % t, "", "", "< 1 ms" if target else "", (t < target) if target else None)

    # korvane-cli from outside: show against a bare Qt Core program.
    b = next((v for k, v in runs.items() if k.startswith("cli/show_28KiB/")), None)
    if b is not None:
        if "error" in b:
            row("korvane-cli show, 28 KiB save", "failed", "", "", "≤ 1.2 ×", False)
        else:
            row("korvane-cli show, 28 KiB save", "%.1f ms" % b["cli_ms"],
                "%.1f ms (bare Qt Core, one line)" % b["bare_ms"],
                turn_spread(b), "≤ 1.2 ×",
                b["ratio"] <= 1.2)
    # set of one field, 28 KiB to 512 MiB: against the floor (the same
    # durable steps in one bare Qt Core program, so both pay the same start)
    # and against three cp + sync; its peak memory; its cost per MiB.
    sizes = (("28KiB", "28 KiB", 28 / 1024), ("1MiB", "1 MiB", 1), ("16MiB", "16 MiB", 16),
             ("64MiB", "64 MiB", 64), ("256MiB", "256 MiB", 256), ("512MiB", "512 MiB", 512))
    measured = {}
    for size, label, mib in sizes:
        b = next((v for k, v in runs.items() if k.startswith("cli/set/%s/" % size)), None)
        if b is None:
            continue
        if "error" in b:
            row("korvane-cli set, %s save" % label, "failed", "", "", "≤ 1.10 ×", False)
            continue
        measured[size] = b
        turns = spread_text(*(b[k] * 1e3 for k in ("set_min", "set", "set_max")))
        row("korvane-cli set, %s save (turns %s ms)" % (label, turns),
            secs(b["set_s"]), "%s (floor: the durable steps alone)" % secs(b["floor_s"]),
            turn_spread(b), "≤ 1.10 ×", b["ratio"] <= 1.10)
        big = mib >= 1
        row("  the same against 3 × cp + sync", secs(b["set_s"]), secs(b["copies_s"]),
            turn_spread(b, "turn_ratio_copies"), "≤ 1.15 ×" if big else "",
            (b["ratio_copies"] <= 1.15) if big else None)
        over = b["peak_MiB"] - b["file_MiB"]
        row("  peak memory of set, %s save" % label, "%.1f MiB" % b["peak_MiB"],
            "%.1f MiB (file + 16 MiB)" % (b["file_MiB"] + 16), "%+.1f MiB" % over, "≤ file + 16 MiB",
            over <= 16)
    # The cost of each MiB beyond what a save of 28 KiB costs (the start and
    # the fixed steps): flat means linear in the file's size.
    base = measured.get("28KiB")
    flat = [(label, mib, measured[size]) for size, label, mib in sizes if mib >= 16 and size in measured]
    if base and len(flat) >= 2:
        program = [(b["set_s"] - base["set_s"]) / mib * 1e3 for _, mib, b in flat]
        floor = [(b["floor_s"] - base["floor_s"]) / mib * 1e3 for _, mib, b in flat]
        spread = max(program) / min(program)
        row("Cost per MiB of set, %s to %s" % (flat[0][0], flat[-1][0]),
            " / ".join("%.2f" % x for x in program) + " ms",
            " / ".join("%.2f" % x for x in floor) + " ms (floor; spread %.2f)" % (max(floor) / min(floor)),
            "%.2f (largest / smallest)" % spread, "≤ 1.10", spread <= 1.10)

    # korvane-cli history with 20 versions against reading the records
    # alone, and the editors' version list in process against reading the
    # records there.
    for prefix, what, unit, limit in (("history", "korvane-cli history", "ms", "bare Qt Core reading the records"),
                                      ("version_list", "version list (以前の版を開く)", "us",
                                       "the records read and believed")):
        for size in ("1MiB", "12MiB"):
            label = "%s, 20 versions × %s" % (what, size.replace("MiB", " MiB"))
            b = next((v for k, v in runs.items() if k.startswith("%s/%s/" % (prefix, size))), None)
            if b is None:
                continue
            if "error" in b:
                row(label, "failed", "", "", "≤ 1.5 ×", False)
                continue
            program, reference = (("history_ms", "records_ms") if unit == "ms" else ("list_us", "records_us"))
            shown = "%.1f ms" if unit == "ms" else "%.0f µs"
            row(label, shown % b[program], (shown + " (%s)") % (b[reference], limit), turn_spread(b), "≤ 1.5 ×",
                b["ratio"] <= 1.5)
            if "cat_ms" in b:
                row("  the same against cat of every version and the save", shown % b[program],
                    "%.1f ms" % b["cat_ms"], "%.2f" % b["ratio_cat"], "", None)

    print("Machine: %s" % machine())
    if context:
        print("Load average at the start: %s" % ", ".join("%.2f" % x for x in context.get("load_avg", [])))
    print()
    header = ("Measure", "Program", "Limit, same run", "Ratio", "Target", "")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    return 0


def secs(s):
    return "%.3f s" % s if s >= 1 else "%.1f ms" % (s * 1e3)



if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
