"""What a screen reader hears, read over AT-SPI: every box by its label in
NFKC form (Ｌｅｖｅｌ is "Level"), the type list by its label and not its
value, the tab list, the tabs ("１" is "1"), the buttons ("Ｈｅｌｐ" is
"Help"), the empty picture frame, the version list and the about box's
text. The labels on the screen keep their full-width texts (screenshot)."""

from korvane_driver import *


def names(window, role):
    return [acc.get_name() for acc in find_all(window, role)]


def scenario():
    game, save = game_save()
    program = Program(cwd=game)

    editor = editor_with_file(program, "人物", save)
    boxes = names(editor, "TEXT")
    check(sorted(boxes) == sorted(["Level", "Exp", "指揮力"]), "the character boxes are named %s" % boxes)
    check(box_beside(editor, "Ｌｅｖｅｌ").get_name() == "Level", "the box beside Ｌｅｖｅｌ is not Level")
    tab_list = find(editor, "PAGE_TAB_LIST")
    check(tab_list.get_name() == "人物", "the tab list is named '%s'" % tab_list.get_name())
    tabs = names(editor, "PAGE_TAB")
    check(tabs[:3] == ["主人公", "1", "2"] and tabs[-1] == "31", "the tabs are named %s" % tabs)
    buttons = names(editor, "PUSH_BUTTON")
    for caption in ("ファイル読み込み", "Help", "About...", "戻る"):
        check(caption in buttons, "no button named %s among %s" % (caption, buttons))
    frame = [acc for acc in descendants(editor) if acc.get_name() == "絵の枠"]
    check(frame, "the picture frame has no name")
    unnamed = [role_of(acc).value_nick for acc in descendants(editor)
               if showing(acc) and not acc.get_name()
               and role_of(acc) in (Atspi.Role.TEXT, Atspi.Role.COMBO_BOX, Atspi.Role.PAGE_TAB_LIST,
                                   Atspi.Role.PUSH_BUTTON, Atspi.Role.PAGE_TAB)]
    check(not unnamed, "unnamed controls: %s" % unnamed)
    screenshot(program, EDITOR_CAPTION, "names-characters")

    # A version to list: one write keeps the file as it was.
    write_file(program, editor)
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)

    editor = editor_with_file(program, "機体", save)
    boxes = names(editor, "TEXT")
    check(sorted(boxes) == sorted(["耐久力", "機動力"]), "the mecha boxes are named %s" % boxes)
    types = find(editor, "COMBO_BOX")
    check(types.get_name() == "機体種類", "the type list is named '%s'" % types.get_name())
    check(find(editor, "PAGE_TAB_LIST").get_name() == "機体", "the mecha tab list is unnamed")

    # The version list, opened from the panel as a screen reader can.
    panel = next(acc for acc in find_all(editor, "LABEL") if acc.get_description() == save)
    do_action(panel, "ShowMenu")
    menu = wait_until("the menu as the panel's child", lambda: panel_menu(editor))
    entry = wait_until("its entry", lambda: next((item for item in live_children(menu)
                                                  if item.get_name() == "以前の版を開く…"), None))
    do_action(entry, "Press")
    versions = program.window("以前の版を開く")
    table = wait_until("the version table",
                       lambda: next((acc for acc in descendants(versions)
                                     if role_of(acc) in (Atspi.Role.TREE_TABLE, Atspi.Role.TABLE,
                                                         Atspi.Role.TREE, Atspi.Role.LIST)), None))
    check(table.get_name() == "以前の版を開く", "the version list is named '%s'" % table.get_name())
    xdotool("windowfocus", "--sync", x_window(program, "以前の版を開く"))
    xdotool("key", "Escape")
    program.gone("以前の版を開く")

    press(program.window(EDITOR_CAPTION), "About...")
    about = program.window(ABOUT_CAPTION)
    text = wait_until("the about text", lambda: next((acc.get_name() for acc in descendants(about)
                                                      if "KORVANE" in (acc.get_name() or "")), None))
    check("改造プログラム" in text, "the about text reads %r" % text)
    press(about, "OK")
    program.gone(ABOUT_CAPTION)
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
