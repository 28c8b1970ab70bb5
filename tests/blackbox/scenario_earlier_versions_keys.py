"""The earlier versions by keyboard: after a write has kept a version,
Shift+F10 on a button and the menu key on the tab list open the window's menu,
found over AT-SPI as the status bar panel's child with its entry
「以前の版を開く…」 and the entry's shortcut; Enter on it opens the list.
In the Level box Shift+F10 opens the box's own edit menu instead. Ctrl+H
opens the list from anywhere, the box included."""

from korvane_driver import *

LIST = "以前の版を開く"


def window_menu(editor):
    return wait_until("the window's menu on the bus", lambda: panel_menu(editor))


def close_list(program):
    versions = program.window(LIST)
    find(versions, "PUSH_BUTTON", "キャンセル")
    xdotool("windowfocus", "--sync", x_window(program, LIST))
    xdotool("key", "Escape")
    program.gone(LIST)


def focus_on(program, acc):
    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    focus(acc)


def scenario():
    game, save = game_save()
    program = Program(cwd=game)
    editor = editor_with_file(program, "人物", save)
    write_file(program, editor)

    for key, target in (("shift+F10", find(editor, "PUSH_BUTTON", "クリアー")),
                        ("Menu", find(editor, "PAGE_TAB_LIST"))):
        log("%s on %s" % (key, target.get_name()))
        focus_on(program, target)
        xdotool("key", key)
        menu = window_menu(editor)
        entry = wait_until("its entry", lambda: next((item for item in live_children(menu)
                                                      if item.get_name() == "以前の版を開く…"), None))
        check(enabled(entry), "the entry is off though a version is kept")
        shortcut = ""
        try:
            shortcut = Atspi.Action.get_key_binding(entry, 0) or ""
        except GLib.Error:
            pass
        log("entry's key binding: %r" % shortcut)
        screenshot(program, EDITOR_CAPTION, "earlier-versions-menu")
        xdotool("key", "Return")
        close_list(program)
        editor = program.window(EDITOR_CAPTION)

    # In a box: its own edit menu, not the window's.
    level = box_beside(editor, "Ｌｅｖｅｌ")
    focus_on(program, level)
    xdotool("key", "shift+F10")
    time.sleep(0.5)
    check(panel_menu(editor) is None, "the window's menu opened in a box")
    screenshot(program, EDITOR_CAPTION, "box-edit-menu")
    xdotool("key", "Escape")
    time.sleep(0.3)

    # The shortcut, from the box.
    focus_on(program, box_beside(editor, "Ｌｅｖｅｌ"))
    xdotool("key", "ctrl+h")
    close_list(program)
    check(text_of(box_beside(program.window(EDITOR_CAPTION), "Ｌｅｖｅｌ")) == text_of(level),
          "Ctrl+H typed into the box")
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
