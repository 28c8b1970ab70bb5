"""Window placement survives a restart: the first run opens every window
centred at its designed size; a window moved and resized, then closed, opens
at that place and size again, in the same run and after a restart; the hive
holds the rectangle."""

from korvane_driver import *

SCREEN = (1280, 1024)


def centred(rect):
    left, top, width, height = rect
    return (left, top) == ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)


def scenario():
    game = game_folder()
    program = Program(cwd=game)
    program.window(SELECTION_CAPTION)
    first = geometry(program, SELECTION_CAPTION)
    log("selection window at first: %s" % (first,))
    check(centred(first), "the selection window opens at %s, not centred" % (first,))

    editor = open_editor(program, "人物")
    opened = geometry(program, EDITOR_CAPTION)
    check(centred(opened), "the character editor opens at %s, not centred" % (opened,))
    editor_place = (300, 40, 420, 560)
    move_window(program, EDITOR_CAPTION, *editor_place)
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    open_editor(program, "人物")
    again = geometry(program, EDITOR_CAPTION)
    check(again == editor_place, "reopened in the same run, the editor stands at %s" % (again,))
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)

    selection_place = (100, 120, 240, 260)
    move_window(program, SELECTION_CAPTION, *selection_place)
    quit_program(program)
    for key, (left, top, width, height) in (("UNIT1", selection_place), ("UNIT2", editor_place)):
        stored = stored_placement(key)
        check(stored == {"Top": top, "Left": left, "Width": width, "Height": height},
              "the hive holds %s for %s" % (stored, key))

    program = Program(cwd=game)
    program.window(SELECTION_CAPTION)
    restored = geometry(program, SELECTION_CAPTION)
    check(restored == selection_place, "after a restart the selection window stands at %s" % (restored,))
    open_editor(program, "人物")
    restored = geometry(program, EDITOR_CAPTION)
    check(restored == editor_place, "after a restart the editor stands at %s" % (restored,))
    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
