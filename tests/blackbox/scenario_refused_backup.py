"""A write whose backup is refused: a folder stands under the name
save1.BAK. "ファイル書き込み" still saves, over the version kept in the
history, and reports that the .BAK was not updated; the folder and what it
holds are untouched."""

from korvane_driver import *

CHARACTER_BASE = 31


def scenario():
    game, save = game_save()
    original = read_bytes(save)
    kept = os.path.join(game, "save1.BAK", "kept.txt")
    os.makedirs(os.path.dirname(kept))
    with open(kept, "wb") as f:
        f.write(b"an older backup")

    program = Program(cwd=game)
    editor = editor_with_file(program, "人物", save)
    new_level = 7 if original[CHARACTER_BASE] != 7 else 8
    type_into(program, EDITOR_CAPTION, box_beside(editor, "Ｌｅｖｅｌ"), str(new_level), then_key="Tab")
    write_file(program, editor, WRITTEN_WITHOUT_BACKUP)

    expected = bytearray(original)
    expected[CHARACTER_BASE] = new_level
    check(read_bytes(save) == bytes(expected), "save1.fts does not hold the one changed byte")
    check(os.listdir(os.path.join(game, "save1.BAK")) == ["kept.txt"]
          and read_bytes(kept) == b"an older backup", "the folder save1.BAK changed")
    check(sorted(os.listdir(game)) == ["save1.BAK", "save1.fts"],
          "the game folder holds %s" % sorted(os.listdir(game)))
    press(editor, "戻る")
    program.gone(EDITOR_CAPTION)
    quit_program(program)


run(scenario)
