"""Every node a screen reader stops on has a name. The whole tree of every
window the program shows is walked over AT-SPI: the selection window, both
editors (before and after a load, the type list open), the status bar's
menu, the about box, the help window, the list of earlier versions, and a
message box of every kind (warning, information, question, error report,
plain message). A node on the screen without a name fails the scenario when
it can take the focus, carries a text, or is anything but a bare container
(a picture, a status bar, a grip)."""

from korvane_driver import *

# Roles that only hold other nodes; a screen reader passes through them.
CONTAINERS = {Atspi.Role.FILLER, Atspi.Role.PANEL, Atspi.Role.SCROLL_BAR, Atspi.Role.SCROLL_PANE,
              Atspi.Role.SEPARATOR, Atspi.Role.REDUNDANT_OBJECT, Atspi.Role.VIEWPORT}

unnamed = []
walked = []


def carried_text(acc):
    try:
        count = Atspi.Text.get_character_count(acc)
    except (GLib.Error, TypeError, AttributeError):
        return ""
    return Atspi.Text.get_text(acc, 0, count) if count else ""


def every_node(acc, path):
    """The node and everything below it, views' items included, with the
    roles on the way to it."""
    here = path + [acc.get_role_name()]
    yield acc, here
    for child in live_children(acc):
        yield from every_node(child, here)


def walk(window, where):
    """Records every unnamed node of window that a reader stops on."""
    count = 0
    for acc, path in every_node(window, []):
        if not showing(acc):
            continue
        count += 1
        if acc.get_name():
            continue
        states = acc.get_state_set()
        text = carried_text(acc)
        if states.contains(Atspi.StateType.FOCUSABLE) or text or acc.get_role() not in CONTAINERS:
            unnamed.append("%s: %s%s" % (where, " > ".join(path),
                                         " with the text %r" % text[:40] if text else ""))
    walked.append(where)
    log("walked %s: %d nodes on the screen" % (where, count))
    check(count > 1, "%s shows no nodes" % where)


def alert_walk(program, caption, where, button):
    told = program.alert(caption)
    walk(told, where)
    press(told, button)
    wait_until("the message to close", lambda: not any(
        role_of(w) == Atspi.Role.ALERT for w in program.windows()))


def scenario():
    game, save = game_save()
    program = Program(cwd=game)
    selection = program.window(SELECTION_CAPTION)
    walk(selection, "the selection window")
    press(selection, "次へ")
    alert_walk(program, EDITOR_CAPTION, "the warning (nothing chosen)", "OK")

    editor = open_editor(program, "人物")
    walk(editor, "the character editor, empty")
    open_file(program, editor, save)
    find(editor, "PAGE_TAB_LIST")
    walk(editor, "the character editor, loaded")

    level = box_beside(editor, "Ｌｅｖｅｌ")
    type_into(program, EDITOR_CAPTION, level, "100", then_key="Tab")
    alert_walk(program, "入力確認", "the information (range message)", "OK")
    type_into(program, EDITOR_CAPTION, level, "abc", then_key="Tab")
    alert_walk(program, APP_TITLE, "the error report", "OK")
    type_into(program, EDITOR_CAPTION, level, "7", then_key="Tab")
    press(editor, "ファイル書き込み")
    alert_walk(program, APP_TITLE, "the plain message (written)", "OK")

    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    xdotool("key", "ctrl+h")
    versions = program.window("以前の版を開く")
    walk(versions, "the list of earlier versions")
    xdotool("windowfocus", "--sync", x_window(program, "以前の版を開く"))
    xdotool("key", "Escape")
    program.gone("以前の版を開く")

    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    focus(find(editor, "PUSH_BUTTON", "クリアー"))
    xdotool("key", "shift+F10")
    menu = wait_until("the window's menu", lambda: panel_menu(editor))
    walk(menu, "the status bar's menu")
    xdotool("key", "Escape")
    wait_until("the menu to close", lambda: panel_menu(editor) is None)

    press(editor, "About...")
    about = program.window(ABOUT_CAPTION)
    walk(about, "the about box")
    press(about, "OK")
    program.gone(ABOUT_CAPTION)

    press(editor, "Help")
    help_window = program.window("ヘルプ")
    walk(help_window, "the help window")
    press(help_window, "閉じる")
    program.gone("ヘルプ")

    type_into(program, EDITOR_CAPTION, level, "8", then_key="Tab")
    press(editor, "戻る")
    alert_walk(program, EDITOR_CAPTION, "the question (unwritten edits)", YES)
    program.gone(EDITOR_CAPTION)

    editor = editor_with_file(program, "機体", save)
    walk(editor, "the mecha editor, loaded")
    types = find(editor, "COMBO_BOX")
    click(program, EDITOR_CAPTION, types)
    wait_until("the type list to open",
               lambda: types.get_state_set().contains(Atspi.StateType.EXPANDED))
    walk(editor, "the mecha editor, the type list open")
    xdotool("key", "Escape")
    wait_until("the type list to close",
               lambda: not types.get_state_set().contains(Atspi.StateType.EXPANDED))
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)

    selection = program.window(SELECTION_CAPTION)
    press(selection, "終了")
    alert_walk(program, "書き換え", "the question (quit)", NO)

    check(not unnamed, "%d unnamed nodes:\n  %s" % (len(unnamed), "\n  ".join(unnamed)))
    quit_program(program)


run(scenario)
