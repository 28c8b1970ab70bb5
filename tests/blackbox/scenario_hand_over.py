"""A second start with a file reaches the running program: it ends at once
with exit code 0 and shows nothing; the file goes to the first editor opened.
With that editor open and an edit not written, a third start's file brings
the unwritten-edits question (いいえ keeps the edit, はい loads the file);
while a message box is open a start's file waits until it has closed. A
running program that does not answer within 5 s: the second start says
「すでに起動しています」 as before."""

import signal

from korvane_driver import *

DISCARD = "書き込んでいない変更があります。破棄してよろしいですか？"
RANGE = "値が無効です。有効値は（0～99）です。"


def hand_over(cwd, name):
    second = Program(cwd=cwd, args=[name])
    code = second.wait_exit(10)
    check(code == 0, "the second start ended with exit code %d" % code)
    return second


def no_alert(program):
    return not any(role_of(w) == Atspi.Role.ALERT for w in program.windows())


def scenario():
    game, save = game_save()
    other = os.path.join(game, "save2.fts")
    shutil.copyfile(save, other)
    program = Program(cwd=game)
    program.window(SELECTION_CAPTION)

    started = time.monotonic()
    hand_over(game, "save1.fts")
    log("handed over in %.2f s" % (time.monotonic() - started))
    check(no_alert(program), "the hand-over brought up a message")
    editor = open_editor(program, "人物")
    wait_until("the handed file loaded", lambda: status_path(editor) == save)

    # An edit not written: the question first.
    type_into(program, EDITOR_CAPTION, box_beside(editor, "Ｌｅｖｅｌ"), "42", then_key="Tab")
    hand_over(game, "save2.fts")
    question = program.alert(EDITOR_CAPTION)
    check(message_of(question) == DISCARD, "the hand-over asks '%s'" % message_of(question))
    press(question, NO)
    wait_until("the question to close", lambda: no_alert(program))
    editor = program.window(EDITOR_CAPTION)
    check(status_path(editor) == save, "after いいえ the editor names %s" % status_path(editor))
    check(text_of(box_beside(editor, "Ｌｅｖｅｌ")) == "42", "after いいえ the edit is gone")

    hand_over(game, "save2.fts")
    press(program.alert(EDITOR_CAPTION), YES)
    wait_until("save2.fts loaded", lambda: status_path(program.window(EDITOR_CAPTION)) == other)

    # A message box open: the file waits for it.
    editor = program.window(EDITOR_CAPTION)
    type_into(program, EDITOR_CAPTION, box_beside(editor, "Ｌｅｖｅｌ"), "150", then_key="Tab")
    box = program.alert("入力確認")
    check(message_of(box) == RANGE, "the range box says '%s'" % message_of(box))
    hand_over(game, "save1.fts")
    time.sleep(0.5)
    check(status_path(program.window(EDITOR_CAPTION)) == other, "the file was opened under the box")
    press(box, "OK")
    # The box put "0" in place of 150: an edit, so the question comes first.
    question = program.alert(EDITOR_CAPTION)
    check(message_of(question) == DISCARD, "after the box the hand-over asks '%s'" % message_of(question))
    press(question, YES)
    wait_until("save1.fts loaded once the box closed",
               lambda: status_path(program.window(EDITOR_CAPTION)) == save)

    # A running program that does not answer.
    os.kill(program.pid, signal.SIGSTOP)
    try:
        started = time.monotonic()
        second = Program(cwd=game, args=["save2.fts"])
        refusal = second.alert(APP_TITLE, timeout=30)
        waited = time.monotonic() - started
        check(message_of(refusal) == "すでに起動しています",
              "the unanswered start says '%s'" % message_of(refusal))
        check(waited >= 5, "the refusal came after %.1f s, before the 5 s" % waited)
        press(refusal, "OK")
        check(second.wait_exit() == 0, "the unanswered start did not end with 0")
    finally:
        os.kill(program.pid, signal.SIGCONT)
    # Going again, with what waited meanwhile done; the late file is not opened.
    editor = program.window(EDITOR_CAPTION)
    find(editor, "PAGE_TAB_LIST")
    time.sleep(1)
    check(no_alert(program), "the running program told something after it went on: %s"
          % [message_of(w) for w in program.windows() if role_of(w) == Atspi.Role.ALERT])
    check(status_path(program.window(EDITOR_CAPTION)) == save, "the late file was opened")
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
