"""The system's open dialog on Windows, typed into as a user does (xdotool):
the editors' dialog shows the read-only check box and the file type
「セーブデータ（Save*.fts）」; a typed path of a save comes back as typed, so
does a typed name of a file that does not exist; a bare name lands in the
remembered folder, and with none remembered in the folder the program was
started in, never the program's own; Escape cancels. A screenshot of the
dialog in Japanese goes to SHOTS.

usage: check_open_dialog.py RUNNER SHOTS
Needs KORVANE_WINE_TEMPLATE and KORVANE_WINDOWS_QT, as tools/windows/test.sh
sets them.
"""

import os
import sys
import time

from wine_session import WineSession, wait_for, windows_path

runner, shots = sys.argv[1:3]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


session = WineSession("open-dialog")
games = os.path.join(session.work, "games")
saves = os.path.join(games, "KORVANE")
started_in = os.path.join(session.work, "started here")
os.makedirs(saves)
os.makedirs(started_in)
with open(os.path.join(saves, "save1.fts"), "wb") as save:
    save.write(b"\0" * 28672)


def show(name, keys, remembered=None, language="C.UTF-8"):
    """Runs the dialog once, types keys into it, returns the runner's lines."""
    out = os.path.join(session.work, name + ".txt")
    arguments = ["wine", runner, windows_path(out)]
    if remembered is not None:
        arguments.append(windows_path(remembered))
    process = session.start(arguments, env=session.env(LANG=language), cwd=started_in)

    def lines():
        if not os.path.exists(out):
            return []
        with open(out, encoding="utf-8") as f:
            return f.read().splitlines()

    up = wait_for(lambda: any(line.startswith("filter ") for line in lines()) and session.visible_windows(), 90)
    check(up, "%s: the dialog did not show" % name)
    if up:
        window = session.visible_windows()[0][0]
        time.sleep(0.5)
        session.xdotool("windowfocus", "--sync", window)
        for kind, text in keys:
            if kind == "type":
                session.xdotool("type", "--delay", "20", text)
            elif kind == "shot":
                time.sleep(0.5)
                session.screenshot(os.path.join(shots, text))
            else:
                session.xdotool("key", text)
    try:
        process.wait(60)
    except Exception:
        process.kill()
        check(False, "%s: the dialog did not end" % name)
    return lines()


def chosen(lines):
    """The names returned, in the system's form (the dialog gives Qt's, with /)."""
    return [line[len("chosen "):].replace("/", "\\") for line in lines if line.startswith("chosen ")]


try:
    # Wine's dialog face has no Japanese; a Japanese Windows' has.
    for face in ("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2"):
        session.wine(["reg", "add", "HKCU\\Software\\Wine\\Fonts\\Replacements", "/v", face, "/t", "REG_SZ",
                      "/d", "IPAPGothic", "/f"])
    save1 = windows_path(os.path.join(saves, "save1.fts"))
    # First, while the system has no folder of its own for the program
    # either (it keeps the last one visited, as Windows does).
    lines = show("no folder remembered", [("type", "save1.fts"), ("key", "Return")])
    here = windows_path(os.path.join(started_in, "save1.fts"))
    check(chosen(lines) == [here], "a bare name with no folder remembered: %r (not in %s)" % (lines, here))
    program_folder = windows_path(os.path.dirname(runner))
    check(not any(name.startswith(program_folder + "\\") for name in chosen(lines)),
          "the dialog started in the program's own folder")

    lines = show("typed path", [("type", save1), ("shot", "open-dialog.png"), ("key", "Return")],
                 language="ja_JP.UTF-8")
    check("chosen " + save1.replace("\\", "/") in lines, "the name is not in Qt's form: %r" % lines)
    check(any(line.startswith("readonly 1 ") for line in lines),
          "the read-only check box is not shown: %r" % lines)
    check("filter セーブデータ（Save*.fts）" in lines, "the file type shown is not the save's: %r" % lines)
    check(chosen(lines) == [save1], "a typed path of a save: %r" % lines)

    missing = windows_path(os.path.join(saves, "save9.fts"))
    lines = show("typed missing name", [("type", missing), ("key", "Return")])
    check(chosen(lines) == [missing], "a typed name of a missing file: %r" % lines)

    lines = show("remembered folder", [("type", "save1.fts"), ("key", "Return")], remembered=saves)
    check(chosen(lines) == [save1], "a bare name with a folder remembered: %r" % lines)

    lines = show("escape", [("key", "Escape")])
    check(lines[-1:] == ["cancelled"], "Escape: %r" % lines)
finally:
    session.close()

if failures:
    sys.exit(1)
print("open dialog: the system's dialog, its read-only box, typed names returned")
