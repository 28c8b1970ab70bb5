"""Ending from outside: SIGTERM with an edit not written brings the
unwritten-edits question; いいえ keeps the program running with the edit;
SIGTERM again, and a second one while the question is open, ends it with
exit code 0, every window's placement stored and the file untouched. With
nothing to lose, SIGHUP ends it at once, placements stored."""

import signal

from korvane_driver import *

DISCARD = "書き込んでいない変更があります。破棄してよろしいですか？"


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    program = Program(cwd=game)
    editor = editor_with_file(program, "人物", save)
    move_window(program, EDITOR_CAPTION, 200, 100, 360, 520)
    type_into(program, EDITOR_CAPTION, box_beside(editor, "Ｌｅｖｅｌ"), "42", then_key="Tab")

    os.kill(program.pid, signal.SIGTERM)
    question = program.alert(EDITOR_CAPTION)
    check(message_of(question) == DISCARD, "SIGTERM asks '%s'" % message_of(question))
    press(question, NO)
    wait_until("the question to close",
               lambda: not any(role_of(w) == Atspi.Role.ALERT for w in program.windows()))
    check(not program.exited(), "いいえ ended the program")
    editor = program.window(EDITOR_CAPTION)
    check(text_of(box_beside(editor, "Ｌｅｖｅｌ")) == "42", "the edit went")

    os.kill(program.pid, signal.SIGTERM)
    program.alert(EDITOR_CAPTION)
    os.kill(program.pid, signal.SIGTERM)
    code = program.wait_exit()
    check(code == 0, "the program ended with exit code %d" % code)
    check(read_bytes(save) == original, "save1.fts changed")
    stored = stored_placement("UNIT2")
    check((stored["Left"], stored["Top"], stored["Width"], stored["Height"]) == (200, 100, 360, 520),
          "the editor stored %s" % stored)
    stored_placement("UNIT1")

    program = Program(cwd=game)
    program.window(SELECTION_CAPTION)
    move_window(program, SELECTION_CAPTION, 50, 60, 200, 240)
    os.kill(program.pid, signal.SIGHUP)
    code = program.wait_exit()
    check(code == 0, "SIGHUP ended the program with exit code %d" % code)
    stored = stored_placement("UNIT1")
    check((stored["Left"], stored["Top"], stored["Width"], stored["Height"]) == (50, 60, 200, 240),
          "the selection window stored %s" % stored)


run(scenario)
