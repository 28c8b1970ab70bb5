"""A second start while one runs: the plain message "すでに起動しています"
captioned "korvane" and no window of its own, exit code 0; the running one is
untouched, and its "終了" answered No keeps it running. Once the first has
ended, a new start runs normally."""

from korvane_driver import *


def scenario():
    first = Program()
    first.window(SELECTION_CAPTION)

    second = Program()
    refusal = second.alert(APP_TITLE)
    check(message_of(refusal) == "すでに起動しています",
          "the second start says '%s'" % message_of(refusal))
    others = [w.get_name() for w in second.windows() if w.get_name() != APP_TITLE]
    check(not others, "the second start shows more windows: %s" % others)
    press(refusal, "OK")
    code = second.wait_exit()
    check(code == 0, "the second start ended with exit code %d" % code)

    selection = first.window(SELECTION_CAPTION)
    check(not first.exited(), "the first start ended too")
    check(find(selection, "PUSH_BUTTON", "次へ") is not None, "the first start lost its window")
    # "終了" answered "いいえ" leaves it running.
    press(selection, "終了")
    press(first.alert("書き換え"), NO)
    first.gone("書き換え")
    check(not first.exited(), "answered No, the program ended")
    first.window(SELECTION_CAPTION)
    quit_program(first)

    third = Program()
    third.window(SELECTION_CAPTION)
    check(not any(w.get_role() == Atspi.Role.ALERT for w in third.windows()),
          "a start after the first ended was refused")
    quit_program(third)


run(scenario)
