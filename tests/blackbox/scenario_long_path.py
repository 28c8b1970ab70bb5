"""A save deep in folders: the status bar shows its path cut in the middle
with "…", the file's name in sight at the end, within the bar's width; the
whole path is the panel's description (and tooltip). A wider window shows
more of it."""

from korvane_driver import *


def panel_of(editor):
    return next(acc for acc in find_all(editor, "LABEL") if acc.get_description())


def scenario():
    deep = os.path.join(WORK, "とても長いフォルダーの名前", "x" * 60, "ゲーム")
    os.makedirs(deep)
    save = os.path.join(deep, "save1.fts")
    shutil.copyfile(SAMPLE, save)
    # Started with the file, as a file manager opens it (typing so long a
    # name into the dialog races its completion).
    program = Program(cwd=deep, args=[save])
    editor = open_editor(program, "人物")
    wait_until("the status bar to name the save", lambda: status_path(editor) == save)
    panel = panel_of(editor)
    shown = panel.get_name()
    log("shown: %s" % shown)
    check("…" in shown and shown.endswith("save1.fts") and shown.startswith(WORK[:4]),
          "the status bar shows '%s'" % shown)
    bar = panel.get_extents(Atspi.CoordType.WINDOW)
    window = geometry(program, EDITOR_CAPTION)
    check(bar.x + min(bar.width, window[2]) <= window[2], "the panel reaches past the window")
    screenshot(program, EDITOR_CAPTION, "long-path")

    left, top, width, height = window
    move_window(program, EDITOR_CAPTION, left, top, width + 300, height)
    wait_until("more of the path shown", lambda: len(panel_of(program.window(EDITOR_CAPTION)).get_name()) > len(shown))
    wider = panel_of(program.window(EDITOR_CAPTION)).get_name()
    check(wider.endswith("save1.fts"), "wider, the status bar shows '%s'" % wider)
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
