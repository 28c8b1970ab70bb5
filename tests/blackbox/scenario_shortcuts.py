"""Ctrl+O and Ctrl+S in both editors, typed as a user types them:
nothing before a save is loaded for Ctrl+S (its button is off); Ctrl+O opens
the open dialog; Ctrl+S with a value out of range in the box gives the range
message and writes nothing, as a click would; with a value in range it writes
it. The buttons keep their texts, and their descriptions (the tooltips) name
the keys."""

from korvane_driver import *

CHARACTER_BASE = 31
MECHA_BASE = 27023
RANGE = "値が無効です。有効値は（0～99）です。"


def no_alert_for_a_while(program, what):
    time.sleep(0.5)
    check(not any(role_of(w) == Atspi.Role.ALERT for w in program.windows_while_running()),
          "%s brought up a message" % what)


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    program = Program(cwd=game)
    editor = open_editor(program, "人物")
    for caption, key in (("ファイル読み込み", "Ctrl+O"), ("ファイル書き込み", "Ctrl+S")):
        button = find(editor, "PUSH_BUTTON", caption)
        check(button.get_name() == caption, "the button reads %r" % button.get_name())
        check(key in (button.get_description() or ""),
              "%s's description %r names no %s" % (caption, button.get_description(), key))

    # Its button is off: nothing happens.
    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    xdotool("key", "ctrl+s")
    no_alert_for_a_while(program, "Ctrl+S before a load")
    check(len(program.windows()) == 2, "Ctrl+S before a load opened a window")

    open_file(program, editor, save, key="ctrl+o")
    find(editor, "PAGE_TAB_LIST")
    wait_until("the status bar to name the file", lambda: status_path(editor) == save)

    # Out of range, still in the box: the range check runs first.
    level = box_beside(editor, "Ｌｅｖｅｌ")
    type_into(program, EDITOR_CAPTION, level, "100")
    xdotool("key", "ctrl+s")
    told = program.alert("入力確認")
    check(message_of(told) == RANGE, "the range check says %r" % message_of(told))
    press(told, "OK")
    program.gone("入力確認")
    wait_until("the box back at 0", lambda: text_of(level) == "0")
    no_alert_for_a_while(program, "Ctrl+S after the range message")
    check(read_bytes(save) == original, "Ctrl+S wrote a value out of range")

    # In range: written, as a click writes.
    type_into(program, EDITOR_CAPTION, level, "5")
    xdotool("key", "ctrl+s")
    confirm_written(program)
    wait_until("the focus on ファイル書き込み", lambda: find(editor, "PUSH_BUTTON", "ファイル書き込み")
               .get_state_set().contains(Atspi.StateType.FOCUSED))
    expected = bytearray(original)
    expected[CHARACTER_BASE] = 5
    check(read_bytes(save) == bytes(expected), "Ctrl+S did not write Level 5 alone")
    screenshot(program, EDITOR_CAPTION, "shortcuts-written")

    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)

    # The mecha editor: the same keys, its own box and range.
    written = read_bytes(save)
    editor = open_editor(program, "機体")
    open_file(program, editor, save, key="ctrl+o")
    find(editor, "PAGE_TAB_LIST")
    durability = box_beside(editor, "耐久力")
    type_into(program, EDITOR_CAPTION, durability, "1000")
    xdotool("key", "ctrl+s")
    told = program.alert("入力確認")
    check(message_of(told) == "値が無効です。有効値は（0～999）です。",
          "the mecha range check says %r" % message_of(told))
    press(told, "OK")
    program.gone("入力確認")
    wait_until("the durability box back at 0", lambda: text_of(durability) == "0")
    no_alert_for_a_while(program, "Ctrl+S after the mecha range message")
    check(read_bytes(save) == written, "Ctrl+S wrote a durability out of range")
    type_into(program, EDITOR_CAPTION, durability, "500")
    xdotool("key", "ctrl+s")
    confirm_written(program)
    expected = bytearray(written)
    expected[MECHA_BASE + 20:MECHA_BASE + 22] = (500).to_bytes(2, "little")
    check(read_bytes(save) == bytes(expected), "Ctrl+S did not write durability 500 alone")
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
