"""Open with: `korvane save1.fts` started in the save's folder shows the
selection window as always; "人物" and "次へ" then bring up the character
editor with that file loaded, named by its whole path in the status bar.
A second start with the file meanwhile hands it over and ends quietly. Started again
with the file as a file: URL, the mecha editor shows it. The editor opened
after the first starts with no file."""

import urllib.parse

from korvane_driver import *

CHARACTER_BASE, CHARACTER_STRIDE = 31, 30
MECHA_BASE = 27023


def character_fields(data):
    return [str(data[CHARACTER_BASE + i]) for i in range(3)]


def mecha_fields(data):
    return [str(data[MECHA_BASE + 20] | data[MECHA_BASE + 21] << 8), str(data[MECHA_BASE + 22])]


def loaded_editor(program, choice, labels, expected, save):
    editor = open_editor(program, choice)
    find(editor, "PAGE_TAB_LIST")
    wait_until("the status bar to name %s" % save, lambda: status_path(editor) == save)
    wait_until("the file's values in the boxes",
               lambda: [text_of(box) for box in boxes_beside(editor, labels)] == expected)
    check(not any(role_of(w) == Atspi.Role.ALERT for w in program.windows()),
          "loading the file brought up a message")
    return editor


def back_then_fresh(program, editor, choice):
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    editor = open_editor(program, choice)
    time.sleep(0.5)
    check(not find_all(editor, "PAGE_TAB_LIST"), "the second editor came up with a file")
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)


def scenario():
    game, save = game_save()
    data = read_bytes(save)

    program = Program(cwd=game, args=["save1.fts", "ignored.fts"])
    selection = program.window(SELECTION_CAPTION)
    check(not find(selection, "RADIO_BUTTON", "人物").get_state_set().contains(
        Atspi.StateType.CHECKED), "a choice is made at start")

    # A second start with a file while this one runs hands it over.
    second = Program(cwd=game, args=["save1.fts"])
    check(second.wait_exit() == 0, "the second start did not end with exit code 0")
    check(not any(role_of(w) == Atspi.Role.ALERT for w in program.windows()),
          "the hand-over brought up a message")
    editor = loaded_editor(program, "人物", ["Ｌｅｖｅｌ", "Ｅｘｐ", "指揮力"],
                           character_fields(data), save)
    back_then_fresh(program, editor, "人物")
    quit_program(program)

    url = "file://" + urllib.parse.quote(save)
    program = Program(cwd=WORK, args=[url])
    editor = loaded_editor(program, "機体", ["耐久力", "機動力"], mecha_fields(data), save)
    back_then_fresh(program, editor, "人物")
    quit_program(program)
    check(read_bytes(save) == data, "save1.fts changed")


run(scenario)
