"""The type list as a screen reader hears it over AT-SPI while it is closed:
named 「機体種類」 by its label, its value as its text and as the one selected
item of its list, on three tabs and after every kind of change: a tab change,
the keyboard, the mouse in the open list, クリアー and an earlier version.
A type the list has no item for (29 or more) is heard as empty: no text and
no selected item."""

from korvane_driver import *

MECHA_BASE, MECHA_STRIDE = 27023, 36
EMPTY_SLOT = 10  # its type is made 40 below


def heard(types):
    """Name, text and the selected items' names of the type list."""
    views = [child for child in live_children(types) if child.get_role() == Atspi.Role.LIST]
    check(len(views) == 1, "the type list has %d lists as children" % len(views))
    selected = [item.get_name() for item in live_children(views[0])
                if item.get_state_set().contains(Atspi.StateType.SELECTED)]
    return types.get_name(), text_of(types), selected


def check_heard(types, value, when):
    expected = ("機体種類", value, [value] if value else [])
    deadline = time.monotonic() + TIMEOUT
    while heard(types) != expected:
        if time.monotonic() > deadline:
            raise Failure("%s the type list is heard as %r, not %r" % (when, heard(types), expected))
        time.sleep(POLL)
    check(not types.get_state_set().contains(Atspi.StateType.EXPANDED),
          "%s the type list is still open" % when)
    log("%s: heard %r" % (when, expected))


def type_of(data, slot):
    value = data[MECHA_BASE + MECHA_STRIDE * slot]
    return "" if value > 28 else ("×" if value == 0 else str(value))


def scenario():
    game, save = game_save()
    data = bytearray(read_bytes(save))
    data[MECHA_BASE + MECHA_STRIDE * EMPTY_SLOT] = 40
    with open(save, "wb") as f:
        f.write(data)
    program = Program(cwd=game)
    editor = editor_with_file(program, "機体", save)
    types = find(editor, "COMBO_BOX")

    # Three tabs, the empty one among them.
    check_heard(types, type_of(data, 0), "on tab 主人公")
    for caption, slot in (("１", 1), ("１０", EMPTY_SLOT), ("２", 2)):
        select_tab(program, editor, caption)
        check_heard(types, type_of(data, slot), "on tab %s" % caption)
    check(type_of(data, EMPTY_SLOT) == "", "slot %d is not empty" % EMPTY_SLOT)

    # By the keyboard on the closed list.
    before = int(type_of(data, 2))
    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    focus(types)
    xdotool("key", "Down")
    check_heard(types, str(before + 1), "after Down")

    # By the mouse in the open list.
    click(program, EDITOR_CAPTION, types)
    view = wait_until("the open list", lambda: next(
        (child for child in live_children(types)
         if child.get_role() == Atspi.Role.LIST and showing(child)), None))
    check(view.get_name() == "機体種類", "the open list is named %r" % view.get_name())
    item = wait_until("the item 3 on the screen", lambda: next(
        (child for child in live_children(view) if child.get_name() == "3" and showing(child)), None))
    box = item.get_extents(Atspi.CoordType.SCREEN)
    # Qt takes no release in a list just opened for a double-click's time,
    # so that a press that opened it and a release in it pick nothing.
    time.sleep(0.6)
    # Near the item's left end: Qt gives it the width of the list's column,
    # which can reach past the popup's right edge.
    xdotool("mousemove", "--sync", str(box.x + 8), str(box.y + box.height // 2), "click", "1")
    check_heard(types, "3", "after a pick with the mouse")

    # クリアー shows the stored value again.
    press(editor, "クリアー")
    check_heard(types, type_of(data, 2), "after クリアー")

    # An earlier version: a write keeps the file as it was, then the list
    # brings that version back as unwritten edits.
    focus(types)
    xdotool("key", "Down", "Down")
    changed = str(int(type_of(data, 2)) + 2)
    check_heard(types, changed, "after two Downs")
    write_file(program, editor)
    check_heard(types, changed, "after the write")
    xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
    xdotool("key", "ctrl+h")
    program.window("以前の版を開く")
    xdotool("windowfocus", "--sync", x_window(program, "以前の版を開く"))
    xdotool("key", "Return")
    program.gone("以前の版を開く")
    check_heard(types, type_of(data, 2), "after the earlier version")

    # And the empty one once more, reached by a tab change after all that.
    select_tab(program, editor, "１０")
    check_heard(types, "", "on tab １０ again")
    screenshot(program, EDITOR_CAPTION, "type-list-empty")

    press(editor, "戻る")
    question = program.alert(EDITOR_CAPTION)
    press(question, YES)
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
