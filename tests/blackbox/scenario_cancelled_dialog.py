"""A cancelled open dialog changes nothing: with save1.fts loaded and a new
Level typed, "ファイル読み込み" asks about the edit (はい), the dialog is
closed with Esc, and no message comes; the status bar still names the file,
the box still holds the new Level, and "ファイル書き込み" writes it into
save1.fts. The dialog of the next start, from another folder, opens in the
save's folder."""

from korvane_driver import *

LEVEL = 31  # slot 0's Level byte
DISCARD = "書き込んでいない変更があります。破棄してよろしいですか？"


def dialog_of(program):
    return wait_until("the open dialog",
                      lambda: next((w for w in program.windows()
                                    if role_of(w) in (Atspi.Role.DIALOG, Atspi.Role.FILE_CHOOSER)
                                    and find_all(w, "TEXT") and find_all(w, "COMBO_BOX")), None))


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    program = Program(cwd=game)
    editor = editor_with_file(program, "人物", save)
    level = box_beside(editor, "Ｌｅｖｅｌ")
    new_level = 42 if original[LEVEL] != 42 else 43
    type_into(program, EDITOR_CAPTION, level, str(new_level), then_key="Tab")

    question = ask(program, editor, "ファイル読み込み", DISCARD)
    press(question, YES)
    dialog = dialog_of(program)
    xdotool("windowfocus", "--sync", x_window(program, dialog.get_name()))
    xdotool("key", "Escape")
    program.gone(dialog.get_name())
    time.sleep(0.5)
    alerts = [message_of(w) for w in program.windows() if role_of(w) == Atspi.Role.ALERT]
    check(not alerts, "the cancelled dialog told %s" % alerts)
    editor = program.window(EDITOR_CAPTION)
    check(status_path(editor) == save, "the status bar names '%s'" % status_path(editor))
    check(text_of(box_beside(editor, "Ｌｅｖｅｌ")) == str(new_level), "the typed Level went")
    write_file(program, editor)
    expected = bytearray(original)
    expected[LEVEL] = new_level
    check(read_bytes(save) == bytes(expected), "save1.fts does not hold the new Level alone")
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)

    # Started elsewhere, the dialog opens where the save was.
    program = Program(cwd=WORK)
    editor = open_editor(program, "人物")
    press(editor, "ファイル読み込み")
    dialog = dialog_of(program)
    wait_until("save1.fts listed in the dialog",
               lambda: any((acc.get_name() or "") == "save1.fts" for acc in descendants_of_views(dialog)))
    screenshot(program, dialog.get_name(), "dialog-in-the-save-folder")
    xdotool("windowfocus", "--sync", x_window(program, dialog.get_name()))
    xdotool("key", "Escape")
    program.gone(dialog.get_name())
    check(not find_all(program.window(EDITOR_CAPTION), "PAGE_TAB_LIST"), "a cancel loaded something")
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)
    check("LastFolder" in hive_text() and game in hive_text(), "the hive keeps no LastFolder")


run(scenario)
