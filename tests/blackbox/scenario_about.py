"""The about box from either editor: "Ａｂｏｕｔ．．．" opens "About..." over
the editor with its heading and its rising text (which a screen reader
reads as text), "OK" closes it and the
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
        check(has_label(about, "Ａｂｏｕｔ 情報"), "the about box shows %s" % labels_of(about))
        find(about, "PUSH_BUTTON", "OK")
        # The rising text is a picture; a screen reader gets it as text.
        text = wait_until("the about text on the bus",
                          lambda: next((acc.get_name() for acc in descendants(about)
                                        if "KORVANE" in (acc.get_name() or "")), None))
        check("~since 2047~" in text and "Version 1.00" in text and "MIT License" in text,
              "the about text on the bus reads %r" % text)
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
