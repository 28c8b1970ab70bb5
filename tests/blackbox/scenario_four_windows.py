"""The four windows as a user sees them, each checked for its visible texts
and saved as a picture in KORVANE_SHOTS: the selection window, the open
dialog, the character and the mecha editor with the sample save loaded, and
the about box.
tools/screenshots.sh copies the pictures into docs/."""

from korvane_driver import *

EDITOR_BUTTONS = ["ファイル読み込み", "クリアー", "ファイル書き込み", "Ｈｅｌｐ", "Ａｂｏｕｔ．．．", "戻る"]
TABS = ["主人公"] + ["１", "２", "３", "４", "５", "６", "７", "８", "９"] + [
    "".join(chr(ord("０") + int(d)) for d in str(n)) for n in range(10, 32)]


def editor_with_save(program, choice, labels, save, dialog_shot=None):
    editor = editor_with_file(program, choice, save, shot=dialog_shot)
    for caption in EDITOR_BUTTONS:
        find(editor, "PUSH_BUTTON", caption)
    tabs = [tab.get_name() for tab in find_all(editor, "PAGE_TAB")]
    # Named as a screen reader says them: "１" is 1.
    check(tabs == [plain(tab) for tab in TABS], "the tabs read %s" % tabs)
    for label in labels:
        find(editor, "LABEL", label)
    return editor


def scenario():
    game, save = game_save()
    program = Program(cwd=game)
    selection = program.window(SELECTION_CAPTION)
    find(selection, "PANEL", "選択画面")
    for caption in ("人物", "機体"):
        find(selection, "RADIO_BUTTON", caption)
    for caption in ("次へ", "終了"):
        find(selection, "PUSH_BUTTON", caption)
    screenshot(program, SELECTION_CAPTION, "selection")

    editor = editor_with_save(program, "人物", ["Ｌｅｖｅｌ", "Ｅｘｐ", "指揮力"], save,
                              dialog_shot="open-dialog")
    screenshot(program, EDITOR_CAPTION, "editor-characters")

    press(editor, "Ａｂｏｕｔ．．．")
    about = program.window(ABOUT_CAPTION)
    find(about, "LABEL", "Ａｂｏｕｔ 情報")
    find(about, "PUSH_BUTTON", "OK")
    # Let the rising text reach the middle of its picture.
    time.sleep(6)
    screenshot(program, ABOUT_CAPTION, "about")
    press(about, "OK")
    program.gone(ABOUT_CAPTION)
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)

    editor = editor_with_save(program, "機体", ["機体種類", "耐久力", "機動力"], save)
    find(editor, "COMBO_BOX")
    screenshot(program, EDITOR_CAPTION, "editor-mecha")
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
