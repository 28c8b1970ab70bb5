"""Drives the real korvane.exe under Wine from outside, as a user would.

Wine's windows are X windows named by their captions but are not on the
accessibility bus, so the windows are found by caption with xdotool, driven
with keys only (how many Tab presses lead from one control to another is read
from the windows' .ui files), message boxes are read with Ctrl+C (Windows and
Qt copy a box's caption, text and buttons), and what the program did is
checked from Linux: the bytes of the save, its .BAK and the history copy
under the prefix's %LOCALAPPDATA%, and the registry through `wine reg query`.

Run inside tools/windows/wine-session.sh's session (DISPLAY, WINEPREFIX set):
  wine_blackbox.py PROGRAM SAMPLE_SAVE SOURCE_DIR SHOTS_DIR
PROGRAM is korvane.exe as a Linux path inside the prefix, SAMPLE_SAVE a save
to edit (copied, never changed), SOURCE_DIR the source tree (for the .ui
files), SHOTS_DIR where windows-*.png go.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

TIMEOUT = 40.0  # seconds a single wait may take (Wine starts slowly)
POLL = 0.1

SELECTION_CAPTION = "KORVANE"
EDITOR_CAPTION = "KORVANE ～since 2047～"
# The system's open dialog has no title of its own: the system's, in its
# language (「開く」 on a Japanese Windows, "Open" in Wine's English).
OPEN_CAPTION = "Open"
APP_TITLE = "korvane"
QUIT_CAPTION = "書き換え"

CHARACTER_BASE = 31  # slot 0's Level


class Failure(AssertionError):
    pass


def check(condition, message):
    """A step the rest of the run depends on."""
    if not condition:
        raise Failure(message)


_findings = []


def expect(condition, message):
    """A result the rest of the run does not depend on: noted, and the run goes on."""
    if not condition:
        _findings.append(message)
        print("FAIL: %s" % message, file=sys.stderr, flush=True)
    return condition


_start = time.monotonic()


def log(message):
    print("%6.2f %s" % (time.monotonic() - _start, message), flush=True)


def wait_until(what, predicate, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s" % what)
        time.sleep(POLL)


# --- X windows and keys ---------------------------------------------------

def xdotool(*args):
    return subprocess.run(["xdotool", *args], text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=20).stdout.strip()


def windows():
    """{X window id: caption} of every window on the screen."""
    found = {}
    for window in xdotool("search", "--onlyvisible", "--name", ".*").split():
        found[window] = xdotool("getwindowname", window)
    return found


def window(caption, timeout=TIMEOUT):
    window_id = wait_until("the window '%s'" % caption,
                           lambda: next((w for w, c in windows().items() if c == caption), None),
                           timeout)
    log("window '%s' is %s" % (caption, window_id))
    return window_id


def gone(caption, timeout=TIMEOUT):
    wait_until("the window '%s' to close" % caption,
               lambda: caption not in windows().values(), timeout)


def keys(*names):
    log("keys %s" % " ".join(names))
    for name in names:
        xdotool("key", name)
        time.sleep(0.15)


def type_text(text):
    log("types %s" % text)
    # From standard input, so that no text is taken for an option.
    subprocess.run(["xdotool", "type", "--delay", "30", "--file", "-"], input=text, text=True,
                   check=True, timeout=60)
    time.sleep(0.3)


def focus(window_id):
    xdotool("windowfocus", "--sync", window_id)
    time.sleep(0.2)


def box_text(window_id):
    """What the message box shows, copied by Ctrl+C: caption, text, buttons."""
    focus(window_id)
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input="", text=True, timeout=10)

    def copied():
        xdotool("key", "ctrl+c")
        time.sleep(0.3)
        return subprocess.run(["xclip", "-selection", "clipboard", "-o"], text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=10).stdout

    return wait_until("the box's text on the clipboard", copied, 10)


def box_message(window_id):
    """The message alone: the part between the caption and the buttons."""
    parts = [p.strip() for p in re.split(r"-{5,}", box_text(window_id).replace("\r", ""))]
    parts = [p for p in parts if p]
    check(len(parts) >= 3, "the box copied %r" % parts)
    return parts[1]


def screenshot(window_id, path):
    time.sleep(0.5)  # the last paint
    subprocess.run(["import", "-window", window_id, path], check=True, timeout=30)
    log("picture %s" % path)


def geometry(window_id):
    info = subprocess.run(["xwininfo", "-id", window_id], text=True, stdout=subprocess.PIPE,
                          check=True, timeout=10).stdout
    values = [int(re.search(r"%s:\s+(-?\d+)" % label, info).group(1))
              for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    return tuple(values)


# --- tab order from the .ui files -------------------------------------------

class TabOrder:
    """The tab stops of a window; the radio items of one group are one stop,
    as Tab passes over the items that are not checked."""

    def __init__(self, ui_file):
        root = ElementTree.parse(ui_file).getroot()
        kinds = {w.get("name"): w.get("class") for w in root.iter("widget")}
        self.stops = []
        self.same = {}
        for name in (t.text for t in root.iter("tabstop")):
            if kinds.get(name) == "QRadioButton" and self.stops and \
                    kinds.get(self.stops[-1]) == "QRadioButton":
                self.same[name] = self.stops[-1]
            else:
                self.stops.append(name)

    def steps(self, start, end):
        """The keys that move the focus from start to end along the tab stops."""
        a = self.stops.index(self.same.get(start, start))
        b = self.stops.index(self.same.get(end, end))
        return ["Tab"] * (b - a) if b >= a else ["shift+Tab"] * (a - b)


# --- the program ------------------------------------------------------------

class Program:
    def __init__(self, exe, cwd, args=()):
        # A group of its own, so that a kill reaches Wine's process too.
        self.process = subprocess.Popen(["timeout", "--kill-after=10", "600", "wine", exe, *args],
                                        cwd=cwd, stdin=subprocess.DEVNULL, start_new_session=True)
        log("started korvane.exe (%d)" % self.process.pid)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("korvane.exe did not end")

    def kill(self):
        if self.running():
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()


def registry_key(key):
    """{value name: (type, data)} of a key, from `wine reg query`."""
    result = subprocess.run(["timeout", "60", "wine", "reg", "query", key], text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    check(result.returncode == 0, "no registry key %s" % key)
    values = {}
    for line in result.stdout.splitlines():
        match = re.match(r"^\s{4}(\S+)\s{4}(REG_\w+)\s{4}(.*)$", line)
        if match:
            values[match.group(1)] = (match.group(2), match.group(3).strip())
    return values


def stored_placement(key):
    values = registry_key("HKCU\\Software\\ZEM\\KORVAN_E\\" + key)
    placement = {}
    for name in ("Top", "Left", "Width", "Height"):
        check(name in values, "%s has no value %s: %s" % (key, name, values))
        kind, data = values[name]
        check(kind == "REG_DWORD", "%s\\%s is %s, not REG_DWORD" % (key, name, kind))
        number = int(data, 16)
        placement[name] = number - (1 << 32) if number >= 1 << 31 else number
    log("%s holds %s" % (key, placement))
    return placement


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    # A kill from outside still ends the programs this run started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    exe, sample, source, shots = sys.argv[1:5]
    prefix = os.environ["WINEPREFIX"]
    user = os.environ.get("USER") or "root"
    profile = os.path.join(prefix, "drive_c", "users", user)
    profile_win = "C:\\users\\%s" % user
    game = os.path.join(profile, "Documents", "KORVANE")
    check(not os.path.islink(os.path.join(profile, "Documents")),
          "the prefix's Documents is a link out of the prefix")
    os.makedirs(game, exist_ok=True)
    save = os.path.join(game, "save1.fts")
    save_win = profile_win + "\\Documents\\KORVANE\\save1.fts"
    shutil.copyfile(sample, save)
    original = read_bytes(save)
    history_root = os.path.join(profile, "AppData", "Local", "korvane", "history")
    selection_order = TabOrder(os.path.join(source, "app", "SelectionWindow.ui"))
    character_order = TabOrder(os.path.join(source, "editor", "CharacterEditor.ui"))
    mecha_order = TabOrder(os.path.join(source, "editor", "MechaEditor.ui"))
    os.makedirs(shots, exist_ok=True)
    started = []

    try:
        first = Program(exe, game)
        started.append(first)
        selection = window(SELECTION_CAPTION)
        screenshot(selection, os.path.join(shots, "windows-selection.png"))

        # A second start: the message, its own exit, the first untouched.
        second = Program(exe, game)
        started.append(second)
        refusal = window(APP_TITLE)
        message = box_message(refusal)
        check(message == "すでに起動しています", "the second start says %r" % message)
        keys("Return")
        code = second.wait_exit()
        check(code == 0, "the second start ended with exit code %d" % code)
        check(first.running(), "the first start ended with the second")
        check(SELECTION_CAPTION in windows().values(), "the first start lost its window")

        # 人物 (the first tab stop, with the focus), 次へ.
        focus(selection)
        keys("space", *selection_order.steps("characterChoice", "nextButton"), "Return")
        editor = window(EDITOR_CAPTION)

        # ファイル読み込み has the focus; the path typed into the open dialog.
        focus(editor)
        keys("Return")
        dialog = window(OPEN_CAPTION)
        focus(dialog)
        screenshot(dialog, os.path.join(shots, "windows-open-dialog.png"))
        type_text(save_win)
        keys("Return")
        gone(OPEN_CAPTION)
        focus(editor)

        level = original[CHARACTER_BASE]
        new_level = 42 if level != 42 else 43
        keys(*character_order.steps("loadButton", "levelBox"), "ctrl+a", "BackSpace")
        type_text(str(new_level))
        keys("Tab")
        screenshot(editor, os.path.join(shots, "windows-editor-characters.png"))
        keys(*character_order.steps("expBox", "writeButton"), "Return")
        done = window(APP_TITLE)
        message = box_message(done)
        check(message == "データを書き換えました。", "the write says %r" % message)
        keys("Return")
        gone(APP_TITLE)
        focus(editor)

        expected = bytearray(original)
        expected[CHARACTER_BASE] = new_level
        written = read_bytes(save)
        differing = [i for i in range(min(len(original), len(written))) if written[i] != expected[i]]
        expect(len(written) == len(original) and not differing,
               "the save has %d bytes (not %d), differing from the expected at %s"
               % (len(written), len(original), differing[:10]))
        bak = os.path.join(game, "save1.BAK")
        expect(os.path.isfile(bak) and read_bytes(bak) == original,
               "save1.BAK is not the original save")
        expect(sorted(os.listdir(game)) == ["save1.BAK", "save1.fts"],
               "the game folder holds %s" % sorted(os.listdir(game)))
        folders = glob.glob(os.path.join(history_root, "save1.fts-*"))
        if not folders:
            # Within drive_c alone: the prefix's drive Z: is the whole file system.
            elsewhere = [os.path.relpath(folder, prefix)
                         for folder, _, names in os.walk(os.path.join(prefix, "drive_c"))
                         if "save-path" in names]
            expect(False, "no history under %%LOCALAPPDATA%%\\korvane\\history (kept in: %s)"
                   % (elsewhere or "nowhere in the prefix"))
        elif expect(len(folders) == 1, "history folders: %s" % folders):
            versions = glob.glob(os.path.join(folders[0], "*.fts"))
            expect(len(versions) == 1 and read_bytes(versions[0]) == original,
                   "the history holds %s, not one copy of the original save" % versions)
            recorded = read_bytes(os.path.join(folders[0], "save-path")).decode("utf-8").strip()
            expect(recorded.replace("/", "\\").lower() == save_win.lower(),
                   "the history names the save %r" % recorded)
        log("save, .BAK and history checked")

        keys(*character_order.steps("writeButton", "backButton"), "Return")
        gone(EDITOR_CAPTION)

        # 機体: from 次へ back to the checked radio item, Down to the next, 次へ.
        focus(selection)
        keys("shift+Tab", "Down", "Tab", "Return")
        mecha = window(EDITOR_CAPTION)
        focus(mecha)
        keys("Return")
        focus(window(OPEN_CAPTION))
        type_text(save_win)
        keys("Return")
        gone(OPEN_CAPTION)
        focus(mecha)
        screenshot(mecha, os.path.join(shots, "windows-editor-mecha.png"))
        keys(*mecha_order.steps("loadButton", "backButton"), "Return")
        gone(EDITOR_CAPTION)

        # 終了, はい: the placements are in the registry.
        shown_at = geometry(selection)
        focus(selection)
        keys(*selection_order.steps("nextButton", "quitButton"), "Return")
        question = window(QUIT_CAPTION)
        message = box_message(question)
        check(message == "作業を終了しますか？", "the quit question reads %r" % message)
        keys("alt+y")
        code = first.wait_exit()
        check(code == 0, "korvane.exe ended with exit code %d" % code)
        subprocess.run(["timeout", "60", "wineserver", "-w"])
        unit1 = stored_placement("UNIT1")
        left, top, width, height = shown_at
        # The window as X shows it, frame and all; the store may keep the
        # inner part: they differ by the frame alone.
        for name, stored, seen in (("Left", unit1["Left"], left), ("Top", unit1["Top"], top),
                                   ("Width", unit1["Width"], width),
                                   ("Height", unit1["Height"], height)):
            expect(abs(stored - seen) <= 40, "UNIT1 %s is %d, the window showed %d"
                   % (name, stored, seen))
        for key in ("UNIT2", "UNIT3"):
            placement = stored_placement(key)
            expect(placement["Width"] > 0 and placement["Height"] > 0,
                   "%s holds %s" % (key, placement))
        log("placements stored")
    except Failure as failure:
        path = os.path.join(shots, "failure.png")
        subprocess.run(["import", "-window", "root", path], timeout=30)
        print("FAIL: %s (the screen is in %s; windows: %s)" % (failure, path, windows()),
              file=sys.stderr)
        return 1
    finally:
        for program in started:
            program.kill()
    if _findings:
        print("FAIL: the installed korvane.exe under Wine: %d findings" % len(_findings),
              file=sys.stderr)
        return 1
    print("PASS: the installed korvane.exe under Wine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
