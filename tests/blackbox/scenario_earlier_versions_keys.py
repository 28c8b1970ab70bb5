"""The earlier versions by keyboard: after a write has kept a version,
Shift+F10 on a button and the menu key on the tab list open the window's menu,
found over AT-SPI as the status bar panel's child with its entry
「以前の版を開く…」 and the entry's shortcut; Enter on it opens the list.
In the Level box Shift+F10 opens the box's own edit menu instead. Ctrl+H
opens the list from anywhere, the box included. Before anything is kept,
Ctrl+H says 「以前の版はまだありません。」 in an information box with one OK,
and the entry stays greyed. A freshly opened list has the newest version
selected and focused: Enter opens it, Down moves to the older one, Escape
closes."""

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


def nothing_kept_yet(program, editor):
    """Ctrl+H and the menu before a version is kept."""
    focus_on(program, find(editor, "PUSH_BUTTON", "クリアー"))
    xdotool("key", "ctrl+h")
    told = program.alert(EDITOR_CAPTION)
    check(message_of(told) == "以前の版はまだありません。", "Ctrl+H says %r" % message_of(told))
    buttons = [acc.get_name() for acc in find_all(told, "PUSH_BUTTON")]
    check(buttons == ["OK"], "the message has the buttons %s" % buttons)
    icons = [acc.get_name() for acc in find_all(told, "IMAGE")]
    check(icons == ["情報"], "the message shows the pictures %s, not the information icon" % icons)
    screenshot(program, EDITOR_CAPTION, "no-earlier-versions")
    press(told, "OK")
    wait_until("the message to close", lambda: not any(
        role_of(w) == Atspi.Role.ALERT for w in program.windows()))
    xdotool("key", "shift+F10")
    menu = window_menu(editor)
    entry = wait_until("its entry", lambda: next((item for item in live_children(menu)
                                                  if item.get_name() == "以前の版を開く…"), None))
    check(not enabled(entry), "the entry is on though nothing is kept")
    xdotool("key", "Escape")
    wait_until("the menu to close", lambda: panel_menu(editor) is None)


def fresh_list(program):
    """Ctrl+H; the list once it shows, with its table checked focused and
    one row selected."""
    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    xdotool("key", "ctrl+h")
    versions = program.window(LIST)
    table = wait_until("the version table", lambda: next(
        (acc for acc in descendants(versions) if role_of(acc) in (
            Atspi.Role.TREE_TABLE, Atspi.Role.TABLE, Atspi.Role.TREE, Atspi.Role.LIST)), None))
    wait_until("the version table to hold the focus",
               lambda: table.get_state_set().contains(Atspi.StateType.FOCUSED))
    # One row, its three columns, is selected.
    selected = [cell for cell in live_children(table)
                if cell.get_state_set().contains(Atspi.StateType.SELECTED)]
    rows = {cell.get_extents(Atspi.CoordType.SCREEN).y for cell in selected}
    log("selected in the fresh list: %s" % [cell.get_name() for cell in selected])
    check(len(selected) == 3 and len(rows) == 1,
          "the fresh list has %s selected" % [cell.get_name() for cell in selected])
    xdotool("windowfocus", "--sync", x_window(program, LIST))
    return versions


def level_of(program):
    return text_of(box_beside(program.window(EDITOR_CAPTION), "Ｌｅｖｅｌ"))


def by_keys_in_the_list(program, editor, first):
    """Two written values keep two versions: the file as loaded (Level
    first) and with Level 11. Enter, Escape and Down in the fresh list."""
    level = box_beside(editor, "Ｌｅｖｅｌ")
    for value in ("11", "22"):
        type_into(program, EDITOR_CAPTION, level, value, then_key="Tab")
        write_file(program, editor)
    fresh_list(program)
    xdotool("key", "Return")
    program.gone(LIST)
    wait_until("the newest version in the box", lambda: level_of(program) == "11")
    fresh_list(program)
    xdotool("key", "Down", "Escape")
    program.gone(LIST)
    check(level_of(program) == "11", "Escape changed the box to %s" % level_of(program))
    fresh_list(program)
    xdotool("key", "Down", "Return")
    program.gone(LIST)
    # The box holds an unwritten 11: the window asks first.
    question = program.alert(EDITOR_CAPTION)
    press(question, YES)
    wait_until("the older version in the box", lambda: level_of(program) == first)


def scenario():
    game, save = game_save()
    program = Program(cwd=game)
    editor = editor_with_file(program, "人物", save)
    first = text_of(box_beside(editor, "Ｌｅｖｅｌ"))
    check(first not in ("11", "22"), "the sample's Level is %s" % first)
    nothing_kept_yet(program, editor)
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
    by_keys_in_the_list(program, program.window(EDITOR_CAPTION), first)
    press(program.window(EDITOR_CAPTION), "戻る")
    press(program.alert(EDITOR_CAPTION), YES)  # the older version is not written
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
