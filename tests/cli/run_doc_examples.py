#!/usr/bin/env python3
"""Runs every sh block of a Markdown page in order, in one folder holding
save1.fts and save2.fts (copies of the sample save), with the built
korvane-cli first on PATH and a history folder of its own.

A block must exit with 0, or with the status a comment in it names
("# exit status 1"). A text block right after a sh block is what the block
prints (standard output and standard error together): a line "..." stands
for any number of lines, a line ending in "..." for any line that begins
with what stands before it, and times and version names may differ.
Exits with 77 (a skip) when jq is missing.

usage: run_doc_examples.py PAGE BIN_DIR SAMPLE_SAVE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIMES = [
    (re.compile(r"\d{8}T\d{6}\.\d{3}Z"), "<version>"),
    (re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}"), "<time>"),
]


def blocks(page):
    """(language, text) of every fenced block, in order."""
    found = []
    language, lines = None, []
    for line in page.splitlines():
        if language is None:
            m = re.match(r"^```(\w*)\s*$", line)
            if m:
                language, lines = m.group(1), []
        elif line.startswith("```"):
            found.append((language, "\n".join(lines)))
            language = None
        else:
            lines.append(line)
    return found


def normalised(line):
    for pattern, stand_in in TIMES:
        line = pattern.sub(stand_in, line)
    return line.rstrip()


def matches(expected, actual):
    """Whether the actual lines are what the expected lines describe."""
    if not expected:
        return not actual
    head, rest = expected[0], expected[1:]
    if head == "...":
        return any(matches(rest, actual[i:]) for i in range(len(actual) + 1))
    if not actual:
        return False
    line = actual[0]
    if head.endswith("...") and head != "...":
        ok = line.startswith(head[:-3])
    else:
        ok = line == head
    return ok and matches(rest, actual[1:])


def main(page_path, bin_dir, sample):
    if shutil.which("jq") is None:
        print("jq is missing: the examples that use it cannot run")
        return 77
    with open(page_path, encoding="utf-8") as f:
        found = blocks(f.read())
    work = tempfile.mkdtemp(prefix="korvane-cli-docs-")
    try:
        for name in ("save1.fts", "save2.fts"):
            shutil.copyfile(sample, os.path.join(work, name))
        env = dict(os.environ)
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        env["XDG_DATA_HOME"] = os.path.join(work, "data")
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        env["LANG"] = "C.UTF-8"
        failures = 0
        ran = 0
        for index, (language, text) in enumerate(found):
            if language != "sh":
                continue
            ran += 1
            m = re.search(r"#\s*exit status (\d+)", text)
            status = int(m.group(1)) if m else 0
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", text], cwd=work, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            output = result.stdout.decode("utf-8", "replace")
            problem = None
            if result.returncode != status:
                problem = "exit status %d, not %d" % (result.returncode, status)
            elif index + 1 < len(found) and found[index + 1][0] == "text":
                expected = [normalised(l) for l in found[index + 1][1].splitlines()]
                actual = [normalised(l) for l in output.splitlines()]
                if not matches(expected, actual):
                    problem = "printed something else"
            if problem:
                failures += 1
                print("FAIL: %s\n%s\n--- printed:\n%s" % (problem, text, output))
            else:
                print("ok: %s" % text.splitlines()[0])
        if ran == 0:
            print("no sh block in %s" % page_path)
            return 1
        print("%d passed, %d failed" % (ran - failures, failures))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
