"""Leaving a box with a value out of its range: the message box "入力確認"
with the range of that box, and the box then reads "0"; values at the ends
of the range pass without a message. Nothing reaches the file: where the
boxes then differ from it, "戻る" asks before they go and is answered Yes."""

from korvane_driver import *

CASES = [
    # editor choice, box label, typed, range message or None
    ("人物", "Ｌｅｖｅｌ", "150", "値が無効です。有効値は（0～99）です。"),
    ("人物", "Ｅｘｐ", "-1", "値が無効です。有効値は（0～99）です。"),
    ("人物", "指揮力", "99", None),
    ("人物", "Ｌｅｖｅｌ", "0", None),
    ("機体", "耐久力", "1000", "値が無効です。有効値は（0～999）です。"),
    ("機体", "耐久力", "999", None),
    ("機体", "機動力", "100", "値が無効です。有効値は（0～99）です。"),
]


# Where each box's field lies in slot 0: position and width.
FIELDS = {"Ｌｅｖｅｌ": (31, 1), "Ｅｘｐ": (32, 1), "指揮力": (33, 1),
          "耐久力": (27023 + 20, 2), "機動力": (27023 + 22, 1)}
DISCARD = "書き込んでいない変更があります。破棄してよろしいですか？"


def left_unwritten(choice, original):
    """Whether the boxes differ from the file once every case has run: a
    box ends with what was typed, or 0 after a range message."""
    final = {}
    for c, label, typed, message in CASES:
        if c == choice:
            final[label] = 0 if message else int(typed)
    return any(int.from_bytes(original[FIELDS[label][0]:sum(FIELDS[label])], "little") != value
               for label, value in final.items())


def leave_box(program, editor, label, typed, message):
    box = box_beside(editor, label)
    log("type %s into '%s' and leave it" % (typed, label))
    type_into(program, EDITOR_CAPTION, box, typed, then_key="Tab")
    if message is None:
        wait_until("'%s' to lose the focus" % label,
                   lambda: not box.get_state_set().contains(Atspi.StateType.FOCUSED))
        check(not any(role_of(w) == Atspi.Role.ALERT for w in program.windows()),
              "%s in '%s' brought up a message" % (typed, label))
        check(text_of(box) == typed, "'%s' reads '%s', not %s" % (label, text_of(box), typed))
        return
    box_message = program.alert("入力確認")
    check(message_of(box_message) == message,
          "leaving '%s' with %s says '%s'" % (label, typed, message_of(box_message)))
    press(box_message, "OK")
    program.gone("入力確認")
    wait_until("'%s' to read 0" % label, lambda: text_of(box) == "0")


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    program = Program(cwd=game)
    for choice in ("人物", "機体"):
        editor = editor_with_file(program, choice, save)
        for _, label, typed, message in (c for c in CASES if c[0] == choice):
            leave_box(program, editor, label, typed, message)
        press(editor, "戻る")
        if left_unwritten(choice, original):
            question = program.alert(EDITOR_CAPTION)
            check(message_of(question) == DISCARD, "戻る asks '%s'" % message_of(question))
            press(question, YES)
        program.gone(EDITOR_CAPTION)
    quit_program(program)
    check(read_bytes(save) == original, "save1.fts changed without a write")
    check(sorted(os.listdir(game)) == ["save1.fts"], "the game folder holds %s" % os.listdir(game))


run(scenario)
