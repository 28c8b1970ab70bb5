"""The command line: `korvane --help` and `--version` print and end with 0,
with a display and without one, and open no window; `korvane http://…`
and a file: URL of another host are refused as no files of this computer,
and the program goes on with no file; a second start with such an address
says only that."""

from korvane_driver import *

NOT_HERE = "%s はこのコンピューター上のファイルではないため、開けません。"


def printed(args, with_display):
    env = dict(os.environ)
    if not with_display:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    run = subprocess.run([KORVANE] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    return run.returncode, run.stdout, run.stderr


def scenario():
    for with_display in (False, True):
        for args, expected in ((["--help"], "Usage: korvane [FILE]"), (["-h"], "Usage: korvane [FILE]"),
                               (["--version"], "korvane ")):
            code, out, err = printed(args, with_display)
            log("%s %s: %d %r" % ("display" if with_display else "no display", args, code, out[:30]))
            check(code == 0, "%s ended with %d: %s" % (args, code, err))
            check(out.startswith(expected), "%s printed %r" % (args, out))
    code, out, _ = printed(["--help"], False)
    check("--version" in out, "the help names no --version")

    game = game_folder()
    for address in ("http://example.com/save1.fts", "file://saves/save1.fts"):
        program = Program(cwd=game, args=[address])
        refusal = program.alert(APP_TITLE)
        check(message_of(refusal) == NOT_HERE % address, "the start says '%s'" % message_of(refusal))
        press(refusal, "OK")
        editor = open_editor(program, "人物")
        time.sleep(0.5)
        check(not find_all(editor, "PAGE_TAB_LIST"), "the editor came up with a file for %s" % address)
        press(editor, "戻る")
        program.gone(EDITOR_CAPTION)
        if address.startswith("http"):
            second = Program(cwd=game, args=[address])
            told = second.alert(APP_TITLE)
            check(message_of(told) == NOT_HERE % address, "the second start says '%s'" % message_of(told))
            press(told, "OK")
            check(second.wait_exit() == 0, "the second start did not end with 0")
            check(not any(role_of(w) == Atspi.Role.ALERT for w in program.windows()),
                  "the running program was told something")
        quit_program(program)


run(scenario)
