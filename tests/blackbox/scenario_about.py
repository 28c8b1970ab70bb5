"""The about box from either editor: "Ａｂｏｕｔ．．．" opens "About..." over
the editor with its heading and its rising text, "OK" closes it and the
editor is there again; its placement is kept under Aboutman."""

from korvane_driver import *


def picture(program):
    """The about box as it is on the screen now, as bytes."""
    path = os.path.join(WORK, "about-now.rgb")
    subprocess.run(["import", "-window", x_window(program, ABOUT_CAPTION), path],
                   check=True, timeout=TIMEOUT)
    return read_bytes(path)


def scenario():
    program = Program(cwd=game_folder())
    for choice in ("人物", "機体"):
        editor = open_editor(program, choice)
        press(editor, "Ａｂｏｕｔ．．．")
        about = program.window(ABOUT_CAPTION)
        check("Ａｂｏｕｔ 情報" in labels_of(about), "the about box shows %s" % labels_of(about))
        find(about, "PUSH_BUTTON", "OK")
        check(program.window(EDITOR_CAPTION) is not None, "the editor went away under the about box")
        # The text rises: the picture changes while the box stands open.
        first = picture(program)
        wait_until("the about text to move", lambda: picture(program) != first)
        press(about, "OK")
        program.gone(ABOUT_CAPTION)
        editor = program.window(EDITOR_CAPTION)
        press(editor, "戻る")
        program.gone(EDITOR_CAPTION)
    quit_program(program)
    stored_placement("Aboutman")


run(scenario)
