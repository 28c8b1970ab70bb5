"""Windows stay where they can be reached: a selection window stored at
32767/-32767 with height 0 and an editor stored far right of the screen open
centred on the screen's usable area, the first at its designed height; a
place whose top edge still lies on the screen is kept as stored. Closing
stores the places the windows then have."""

from korvane_driver import *

SCREEN = (1280, 1024)
HEADER = "Windows Registry Editor Version 5.00\n\n"


def key(unit, top, left, width, height):
    values = "".join('"%s"=dword:%08x\n' % (name, value & 0xFFFFFFFF)
                     for name, value in (("Top", top), ("Left", left), ("Width", width), ("Height", height)))
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\%s]\n%s\n" % (unit, values)


def write_hive(text):
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "korvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "HKEY_LOCAL_MACHINE.reg"), "w", encoding="utf-8") as f:
        f.write(HEADER + text)


def centred(rect, size):
    left, top, width, height = rect
    return (width, height) == size and (left, top) == ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)


def scenario():
    game = game_folder()
    write_hive(key("UNIT1", -32767, 32767, 162, 0) + key("UNIT2", 100, 5000, 400, 560)
               + key("UNIT3", 1024 - 20, -400 + 40, 400, 500))
    program = Program(cwd=game)
    program.window(SELECTION_CAPTION)
    selection = geometry(program, SELECTION_CAPTION)
    log("selection window at %s" % (selection,))
    check(centred(selection, (162, 201)), "the selection window opens at %s" % (selection,))
    screenshot(program, SELECTION_CAPTION, "off-screen-selection")

    editor = open_editor(program, "人物")
    placed = geometry(program, EDITOR_CAPTION)
    check(centred(placed, (400, 560)), "the character editor opens at %s" % (placed,))
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)

    # Only its top edge's 40 px on the screen, at the bottom: reachable, kept.
    editor = open_editor(program, "機体")
    placed = geometry(program, EDITOR_CAPTION)
    check(placed == (-360, 1004, 400, 500), "the mecha editor opens at %s, not as stored" % (placed,))
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)

    stored = stored_placement("UNIT1")
    check((stored["Left"], stored["Top"], stored["Width"], stored["Height"]) == selection,
          "the selection window stored %s" % stored)


run(scenario)
