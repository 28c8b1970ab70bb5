"""Opens a save the way Explorer's "Open with" does, under Wine, and writes it.

The command line comes from the registry entry the installer wrote
(HKCU\\Software\\Classes\\Applications\\korvane.exe\\shell\\open\\command,
'"C:\\...\\korvane.exe" "%1"'), with %1 the save's C:\\ path in a folder whose
name has a space and Japanese. The program gets that line's two words as
Explorer passes them; then 人物, 次へ, the Level changed, ファイル書き込み and
「データを書き換えました。」; the bytes of the save, its .BAK, the history copy
and the path the history records are checked from Linux, and the status bar
is pictured with the path as Windows users read it.

Run inside tools/windows/wine-session.sh's session (DISPLAY, WINEPREFIX set),
after the installer:
  wine_open_with.py SAMPLE_SAVE SOURCE_DIR SHOTS_DIR
"""

import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_blackbox as run  # noqa: E402

COMMAND_KEY = "HKCU\\Software\\Classes\\Applications\\korvane.exe\\shell\\open\\command"
FOLDER = "KORVANE 開く"


def command_words(line):
    """The words of a Windows command line as the program's start splits them
    (quoted words with spaces; no quote inside a word in this entry)."""
    return [quoted or bare for quoted, bare in re.findall(r'"([^"]*)"|(\S+)', line)]


def main():
    sample, source, shots = sys.argv[1:4]
    prefix = os.environ["WINEPREFIX"]
    user = os.environ.get("USER") or "root"
    profile = os.path.join(prefix, "drive_c", "users", user)
    profile_win = "C:\\users\\%s" % user
    game = os.path.join(profile, "Documents", FOLDER)
    os.makedirs(game, exist_ok=True)
    save = os.path.join(game, "save1.fts")
    save_win = "%s\\Documents\\%s\\save1.fts" % (profile_win, FOLDER)
    shutil.copyfile(sample, save)
    original = run.read_bytes(save)
    history_root = os.path.join(profile, "AppData", "Local", "korvane", "history")
    selection_order = run.TabOrder(os.path.join(source, "app", "SelectionWindow.ui"))
    character_order = run.TabOrder(os.path.join(source, "editor", "CharacterEditor.ui"))
    os.makedirs(shots, exist_ok=True)
    program = None

    try:
        entry = run.registry_key(COMMAND_KEY)
        template = next((data for name, (kind, data) in entry.items()
                         if name.lower() == "(default)" and kind == "REG_SZ"), None)
        run.check(template is not None, "no command in %s: %s" % (COMMAND_KEY, entry))
        run.log("Open with runs %s" % template)
        words = command_words(template.replace("%1", save_win))
        run.check(len(words) == 2 and re.match(r"^[A-Za-z]:\\.*\\korvane\.exe$", words[0])
                  and words[1] == save_win, "the command line splits into %r" % words)

        program = run.Program(words[0], profile, [words[1]])
        selection = run.window(run.SELECTION_CAPTION)
        # 人物 (the first tab stop, with the focus), 次へ.
        run.focus(selection)
        run.keys("space", *selection_order.steps("characterChoice", "nextButton"), "Return")
        editor = run.window(run.EDITOR_CAPTION)
        run.focus(editor)

        level = original[run.CHARACTER_BASE]
        new_level = 42 if level != 42 else 43
        # Opened with its file, the window has the focus on its first tab stop.
        run.keys(*character_order.steps("slotTabs", "levelBox"), "ctrl+a", "BackSpace")
        run.type_text(str(new_level))
        run.keys("Tab")
        run.screenshot(editor, os.path.join(shots, "windows-open-with.png"))
        run.keys(*character_order.steps("expBox", "writeButton"), "Return")
        done = run.window(run.APP_TITLE)
        message = run.box_message(done)
        run.check(message == "データを書き換えました。", "the write says %r" % message)
        run.keys("Return")
        run.gone(run.APP_TITLE)

        expected = bytearray(original)
        expected[run.CHARACTER_BASE] = new_level
        run.expect(run.read_bytes(save) == bytes(expected),
                   "the save is not the original with Level %d in slot 0" % new_level)
        bak = os.path.join(game, "save1.BAK")
        run.expect(os.path.isfile(bak) and run.read_bytes(bak) == original,
                   "save1.BAK is not the original save")
        # The one history folder that records this save, by its Windows path.
        mine = []
        for folder in glob.glob(os.path.join(history_root, "save1.fts-*")):
            with open(os.path.join(folder, "save-path"), encoding="utf-8") as f:
                if f.read().strip().lower() == save_win.lower():
                    mine.append(folder)
        if run.expect(len(mine) == 1, "history folders recording %s: %s" % (save_win, mine)):
            versions = glob.glob(os.path.join(mine[0], "*.fts"))
            run.expect(len(versions) == 1 and run.read_bytes(versions[0]) == original,
                       "the history holds %s, not one copy of the original save" % versions)
        run.log("save, .BAK and history checked")

        # 戻る, then 終了 and はい: the program ends as it should.
        run.focus(editor)
        run.keys(*character_order.steps("writeButton", "backButton"), "Return")
        run.gone(run.EDITOR_CAPTION)
        run.focus(selection)
        run.keys(*selection_order.steps("nextButton", "quitButton"), "Return")
        run.window(run.QUIT_CAPTION)
        run.keys("alt+y")
        code = program.wait_exit()
        run.check(code == 0, "korvane.exe ended with exit code %d" % code)
    except run.Failure as failure:
        path = os.path.join(shots, "open-with-failure.png")
        subprocess.run(["import", "-window", "root", path], timeout=30)
        print("FAIL: %s (the screen is in %s; windows: %s)" % (failure, path, run.windows()),
              file=sys.stderr)
        return 1
    finally:
        if program is not None:
            program.kill()
    if run._findings:
        print("FAIL: Open with under Wine: %d findings" % len(run._findings), file=sys.stderr)
        return 1
    print("PASS: a save opened as Explorer's Open with opens it, written with its .BAK and history")
    return 0


if __name__ == "__main__":
    sys.exit(main())
