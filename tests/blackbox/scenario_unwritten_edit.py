"""An edit not yet written: a new Level typed and left marks its box and the
tab "主人公" as changed; "戻る" then asks 「書き込んでいない変更があります。
破棄してよろしいですか？」 with No as the default button. No keeps the window
with the edit; "戻る" again, answered Yes, closes it. The file is never
touched and no backup is made."""

from korvane_driver import *

DISCARD = "書き込んでいない変更があります。破棄してよろしいですか？"
CHANGED = "書き込んでいない変更があります"
LEVEL = 31  # slot 0's Level byte


def described_changed(acc):
    return (acc.get_description() or "") == CHANGED


def ask_on_back(program, editor):
    question = ask(program, editor, "戻る", DISCARD)
    check(not find(question, "PUSH_BUTTON", YES).get_state_set().contains(Atspi.StateType.IS_DEFAULT),
          "はい is the default button of the question")
    return question


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    program = Program(cwd=game)

    editor = editor_with_file(program, "人物", save)
    level = box_beside(editor, "Ｌｅｖｅｌ")
    wait_until("slot 0 in the Level box", lambda: text_of(level) == str(original[LEVEL]))
    protagonist = find(editor, "PAGE_TAB", "主人公")
    check(not described_changed(level) and not described_changed(protagonist),
          "a box or tab is marked as changed before any edit")

    new_level = 42 if original[LEVEL] != 42 else 43
    type_into(program, EDITOR_CAPTION, level, str(new_level), then_key="Tab")
    wait_until("the Level box to be marked as changed", lambda: described_changed(level))
    wait_until("the tab 主人公 to be marked as changed", lambda: described_changed(protagonist))
    screenshot(program, EDITOR_CAPTION, "unwritten-edit")

    # No: the window stays as it was.
    question = ask_on_back(program, editor)
    press(question, NO)
    wait_until("the question to close",
               lambda: not any(role_of(w) == Atspi.Role.ALERT for w in program.windows()))
    editor = program.window(EDITOR_CAPTION)
    level = box_beside(editor, "Ｌｅｖｅｌ")
    check(text_of(level) == str(new_level), "after No the Level box reads '%s'" % text_of(level))
    check(described_changed(level), "after No the Level box is no longer marked")

    # Yes: the window closes, the edit goes.
    question = ask_on_back(program, editor)
    press(question, YES)
    program.gone(EDITOR_CAPTION)
    program.window(SELECTION_CAPTION)

    check(read_bytes(save) == original, "save1.fts changed without a write")
    check(sorted(os.listdir(game)) == ["save1.fts"], "the game folder holds %s" % os.listdir(game))
    quit_program(program)


run(scenario)
