"""The console as a Windows user reads it: korvane-cli.exe and korvane.exe
started from cmd in Wine's console (wineconsole) at code pages 932 and
65001, in Japanese and in English, read back from the console's screen by
a helper in the same console (ReadConsoleOutputCharacterW).

Every line the same commands write into a file (UTF-8) must stand on the
screen as it is, and a few known lines are compared as text: the tab name
人物, the message naming a Japanese file name given on the command line,
and korvane.exe's help, which a window program prints into the console of
cmd that started it (AttachConsole). The file itself must be UTF-8 with LF.
Then korvane.exe --version started with no console and no output handle
shows its text in a message box. Screenshots go to SHOTS.

usage: check_console.py KORVANE_CLI KORVANE READER SHORTCUT_START SAVE SHOTS
Needs KORVANE_WINE_TEMPLATE (a prepared prefix, copied) and
KORVANE_WINDOWS_QT (Qt's DLLs), as tools/windows/test.sh sets them.
"""

import os
import shutil
import subprocess
import sys
import time

from wine_session import WineSession, wait_for, windows_path

cli, gui, reader, shortcut, save, shots = sys.argv[1:7]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


session = WineSession("console")
work = session.work


def screenshot(name):
    session.screenshot(os.path.join(shots, name))


try:
    # The console wide enough for every line, tall enough to keep them
    # all, and a Japanese face for the screenshot.
    for value, kind, data in (("FaceName", "REG_SZ", "MS Gothic"),
                              ("ScreenBufferSize", "REG_DWORD", "0x01F400A0"),
                              ("WindowSize", "REG_DWORD", "0x002800A0"),
                              ("FontSize", "REG_DWORD", "0x00100000")):
        session.wine(["reg", "add", "HKCU\\Console", "/v", value, "/t", kind, "/d", data, "/f"])

    japanese_save = os.path.join(work, "人物データ.fts")
    shutil.copyfile(save, japanese_save)
    missing = os.path.join(work, "存在しない.fts")

    for code_page, language in ((932, "ja_JP.UTF-8"), (65001, "ja_JP.UTF-8"), (932, "C.UTF-8")):
        run = "%d-%s" % (code_page, language[:2])
        environment = session.env(LANG=language, KORVANE_SAVE_NAME=windows_path(japanese_save),
                                  KORVANE_MISSING_NAME=windows_path(missing))
        files = {name: os.path.join(work, "%s-%s.txt" % (run, name))
                 for name in ("out", "err", "help", "screen")}
        lines = [
            "@echo off", "chcp %d" % code_page,
            '"%s" --version' % windows_path(cli),
            '"%s" show "%%KORVANE_SAVE_NAME%%"' % windows_path(cli),
            '"%s" show "%%KORVANE_SAVE_NAME%%" > "%s"' % (windows_path(cli), windows_path(files["out"])),
            '"%s" show "%%KORVANE_MISSING_NAME%%"' % windows_path(cli),
            '"%s" show "%%KORVANE_MISSING_NAME%%" 2> "%s"' % (windows_path(cli), windows_path(files["err"])),
            '"%s" --help' % windows_path(gui),
            '"%s" --help > "%s"' % (windows_path(gui), windows_path(files["help"])),
            '"%s" "%s"' % (windows_path(reader), windows_path(files["screen"])),
        ]
        batch = os.path.join(work, run + ".cmd")
        with open(batch, "wb") as out:
            out.write("\r\n".join(lines).encode("ascii") + b"\r\n")
        console = session.start(["wineconsole", "cmd", "/c", windows_path(batch)], env=environment)
        shown = wait_for(lambda: os.path.exists(files["screen"]), 90)
        check(shown, "%s: the console was never read back" % run)
        if shown:
            time.sleep(0.5)  # the console window draws the last lines
            screenshot("console-%s.png" % run)
        open(files["screen"] + ".shot", "w").close()
        console.wait()
        if not shown:
            continue

        def read(name):
            with open(files[name], "rb") as f:
                return f.read()

        screen_bytes = read("screen")
        screen = screen_bytes.decode("utf-8").splitlines()
        check(screen and screen[0].startswith("Active code page: %d" % code_page),
              "%s: chcp did not take: %r" % (run, screen[:1]))
        for name in ("out", "err", "help"):
            data = read(name)
            check(b"\r" not in data, "%s: %s holds CR: not the bytes Linux writes" % (run, name))
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                check(False, "%s: %s is not UTF-8" % (run, name))
                continue
            check(text.strip() != "", "%s: %s is empty" % (run, name))
            for line in text.splitlines():
                line = line.rstrip(" ")
                check(line == "" or line in screen, "%s: %r of %s is not on the screen" % (run, line, name))

        name_shown = windows_path(missing)
        if language.startswith("ja"):
            expected = ["korvane-cli 1.0.0", "人物", "機体",
                        "korvane-cli: ﾌｧｲﾙ %s は開けません" % name_shown,
                        "使い方: korvane [ファイル]",
                        "  -h, --help   この説明を表示して終了します。"]
        else:
            expected = ["korvane-cli 1.0.0", "Characters", "Mecha", "Usage: korvane [FILE]",
                        "  -h, --help   Shows this help and ends."]
        for line in expected:
            check(line in screen, "%s: the screen lacks the line %r" % (run, line))
        head = "%s: 28672 " % windows_path(japanese_save)
        check(any(line.startswith(head) for line in screen), "%s: the screen lacks %r" % (run, head))
        if not language.startswith("ja"):
            check(any(line.startswith("korvane-cli: %s cannot be read" % name_shown) for line in screen),
                  "%s: the English message for the missing file is not on the screen" % run)

    # From a shortcut: no console and no output handle. The version shows
    # in a message box captioned with the application title; Enter closes
    # it and the program ends with 0.
    box = session.start(["wine", shortcut, windows_path(gui), "--version"], stdin=subprocess.DEVNULL)

    def box_window():
        found = [w for w, name in session.visible_windows() if name.lower() == "korvane"]
        return found[0] if found else None

    window = None
    if wait_for(lambda: box_window() is not None, 60):
        window = box_window()
        time.sleep(0.5)
        screenshot("version-box.png")
        session.xdotool("windowfocus", "--sync", window, "key", "Return")
    check(window is not None, "korvane.exe --version from a shortcut showed no message box")
    try:
        code = box.wait(60)
    except subprocess.TimeoutExpired:
        box.kill()
        code = None
    check(code == 0, "korvane.exe --version from a shortcut ended with %r" % code)
finally:
    session.close()

if failures:
    sys.exit(1)
print("console: every line on the screen at code pages 932 and 65001")
