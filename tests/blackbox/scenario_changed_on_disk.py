"""Another program (the game) writes the save after the editor loaded it.
"ファイル書き込み" then asks 「ファイル … は読み込んだ後に変更されています。
上書きしますか？」 with No as the default button. No writes and backs up
nothing. Asked again and answered Yes, the game's version goes to
save1.BAK and to the history, and the window's values are written. A save
deleted meanwhile is asked about too, and Yes writes it anew with no other
question."""

from korvane_driver import *

CHANGED = "ファイル %s は読み込んだ後に変更されています。上書きしますか？"
LEVEL = 31  # slot 0's Level byte
GAME_BYTE = 5000


def history_versions():
    root = os.path.join(os.environ["XDG_DATA_HOME"], "korvane", "history")
    if not os.path.isdir(root):
        return []
    versions = []
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        versions += [read_bytes(os.path.join(path, name))
                     for name in sorted(os.listdir(path)) if name.endswith(".fts")]
    return versions


def ask_on_write(program, editor, save):
    return ask(program, editor, "ファイル書き込み", CHANGED % save)


def answer(program, question, button):
    press(question, button)
    wait_until("the question to close",
               lambda: not any(role_of(w) == Atspi.Role.ALERT and message_of(w).startswith("ファイル ")
                               for w in program.windows()))


def scenario():
    game, save = game_save()
    backup = os.path.join(game, "save1.BAK")
    original = read_bytes(save)
    program = Program(cwd=game)

    editor = editor_with_file(program, "人物", save)
    level = box_beside(editor, "Ｌｅｖｅｌ")
    wait_until("slot 0 in the Level box", lambda: text_of(level) == str(original[LEVEL]))
    new_level = 42 if original[LEVEL] != 42 else 43
    type_into(program, EDITOR_CAPTION, level, str(new_level), then_key="Tab")

    # The game writes the file in place, same length, another byte.
    games = bytearray(original)
    games[GAME_BYTE] ^= 0xFF
    with open(save, "r+b") as f:
        f.write(bytes(games))
    games = bytes(games)

    # No: nothing written, nothing backed up.
    answer(program, ask_on_write(program, editor, save), NO)
    check(read_bytes(save) == games, "after No the save is not the game's")
    check(not os.path.exists(backup), "after No there is a save1.BAK")
    check(history_versions() == [], "after No the history holds a version")
    editor = program.window(EDITOR_CAPTION)
    check(text_of(box_beside(editor, "Ｌｅｖｅｌ")) == str(new_level), "after No the Level box changed")

    # Yes: the game's version is kept, then the window's values written.
    answer(program, ask_on_write(program, editor, save), YES)
    confirm_written(program)
    expected = bytearray(original)
    expected[LEVEL] = new_level
    check(read_bytes(save) == bytes(expected), "after Yes the save is not the window's")
    check(read_bytes(backup) == games, "save1.BAK is not the game's version")
    check(history_versions() == [games], "the history does not hold the game's version alone")

    # Deleted meanwhile: asked, and Yes writes it anew without a backup question.
    os.remove(save)
    editor = program.window(EDITOR_CAPTION)
    answer(program, ask_on_write(program, editor, save), YES)
    confirm_written(program)
    check(read_bytes(save) == bytes(expected), "the save written anew is not the window's")
    check(read_bytes(backup) == games, "save1.BAK changed for a deleted save")
    check(sorted(os.listdir(game)) == ["save1.BAK", "save1.fts"],
          "the game folder holds %s" % sorted(os.listdir(game)))

    press(program.window(EDITOR_CAPTION), "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
