"""The road of one edit: "人物", "次へ", load save1.fts through the open
dialog, type a new Level and leave the box, pick tab "５", write, back. The
file then differs from the original in that one byte, and save1.BAK holds the
original byte for byte."""

from korvane_driver import *

CHARACTER_BASE, CHARACTER_STRIDE = 31, 30


def fields(data, slot):
    base = CHARACTER_BASE + CHARACTER_STRIDE * slot
    return [str(data[base + i]) for i in range(3)]


def shown(editor):
    return [text_of(box) for box in boxes_beside(editor, ["Ｌｅｖｅｌ", "Ｅｘｐ", "指揮力"])]


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    program = Program(cwd=game)

    editor = open_editor(program, "人物")
    check(not find_all(editor, "PAGE_TAB_LIST"), "the tabs show before a file is loaded")
    for caption in ("クリアー", "ファイル書き込み"):
        check(not enabled(find(editor, "PUSH_BUTTON", caption)),
              "'%s' can be used before a file is loaded" % caption)

    open_file(program, editor, save)
    find(editor, "PAGE_TAB_LIST")
    wait_until("the status bar to name the file",
               lambda: status_path(editor) == save)
    wait_until("slot 0 in the boxes", lambda: shown(editor) == fields(original, 0))

    level = int(fields(original, 0)[0])
    new_level = 42 if level != 42 else 43
    type_into(program, EDITOR_CAPTION, box_beside(editor, "Ｌｅｖｅｌ"), str(new_level),
              then_key="Tab")
    wait_until("the Level box to lose the focus", lambda: not box_beside(
        editor, "Ｌｅｖｅｌ").get_state_set().contains(Atspi.StateType.FOCUSED))
    check(not any(w.get_role() == Atspi.Role.ALERT for w in program.windows()),
          "a value in range brought up a message")

    select_tab(program, editor, "５")
    wait_until("slot 5 in the boxes", lambda: shown(editor) == fields(original, 5))

    write_file(program, editor)

    expected = bytearray(original)
    expected[CHARACTER_BASE] = new_level
    written = read_bytes(save)
    check(len(written) == len(original), "save1.fts has %d bytes, not %d" % (len(written), len(original)))
    differing = [i for i in range(len(original)) if written[i] != expected[i]]
    check(not differing, "save1.fts differs at %s" % differing[:10])
    check(read_bytes(os.path.join(game, "save1.BAK")) == original,
          "save1.BAK is not the original file")
    check(sorted(os.listdir(game)) == ["save1.BAK", "save1.fts"],
          "the game folder holds %s" % sorted(os.listdir(game)))

    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    selection = program.window(SELECTION_CAPTION)
    check(find(selection, "RADIO_BUTTON", "人物").get_state_set().contains(Atspi.StateType.CHECKED),
          "the choice is not kept after the editor closed")
    quit_program(program)
    stored_placement("UNIT1")
    stored_placement("UNIT2")


run(scenario)
