// The commands of korvane-cli in process, against a small save: each command
// line with its exit code, the bytes it changed and no others, the .BAK and
// the history it left; the export -> import round trip; diff of a file and
// its .BAK; the JSON's shape; history and restore; a change meanwhile.
#include "CliTestSupport.h"
#include "SkipOnWindows.h"
#include "cli/CommandTable.h"
#include "cli/SlotJson.h"
#include "cli/TextTable.h"
#include "platform/ExclusiveFile.h"
#include "platform/PathForm.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace CliFixture;
using SaveLayout::CharacterTable;
using SaveLayout::MechaTable;

using ByteChanges = QMap<int, int>; // position -> new byte

namespace {

// Drives whole command lines through RunCommand and checks what a user meets: exit code, both
// output streams and the files left behind. Single commands are rows of commandLine_data(), each
// run by commandLine() on a fresh SaveFolder; the other tests need several runs or a prepared
// fault. Args() splits at blanks, so an argument that contains blanks is given as a list. %json is
// replaced by the test, while %save is left to RunCommand, which gets the save's path. Code 2
// means bad input, 3 a file that cannot be read or must not be written, and 1 that diff found
// differences.
QStringList Args(const QString &line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

// Parses standard output alone. Output that is not JSON gives an empty object, on which the
// caller's check of the keys fails.
QJsonObject ExportOf(const QString &save)
{
    const Run run = RunCommand({QStringLiteral("export"), save});
    return QJsonDocument::fromJson(run.out).object();
}

} // namespace

// The tests lean on odd values in the fixture: character 3 has level 120, mecha 4 durability 1200
// and mecha 12 type 30, all out of range, mecha 9 has type 0, and character 5 has level 16.
// Whoever changes Save() must follow them through the rows and the later tests.
class TestCliCommands : public QObject {
    Q_OBJECT
private slots:
    // An empty map of changes demands more than equal bytes: commandLine() then expects no .BAK
    // and no version either. A row with changes and an empty stderrHas is checked for the report
    // of the write instead of for silence.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<ByteChanges>("changes");
        QTest::addColumn<QString>("stdoutHas"); // "" : nothing on standard output
        QTest::addColumn<QString>("stderrHas"); // "" : nothing on standard error

        const QByteArray none;
        // The position in the file of character slot 5's level; At() takes the table, the slot and
        // the index of the field within its record.
        const int level5 = At(CharacterTable(), 5, 0);
        // Keeps the order of the cells in one place, since QTest assigns streamed cells to the
        // columns by position.
        auto row = [](const char *name, const QStringList &arguments, const QByteArray &input, int code,
                      const ByteChanges &changes, const QString &out, const QString &err) {
            QTest::newRow(name) << arguments << input << code << changes << out << err;
        };

        // Reading.
        row("show", Args("show %save"), none, 0, {}, QStringLiteral("主人公"), QString());
        row("show --json", Args("show %save --json"), none, 0, {}, QStringLiteral("\"characters\""),
            QString());
        row("export", Args("export %save"), none, 0, {}, QStringLiteral("\"mecha\""), QString());
        // Equal files give 0 and no output; files that differ give 1, see diffOfTheBackUp().
        row("diff with itself", Args("diff %save %save"), none, 0, {}, QString(), QString());
        // An empty history is an answer and not an error, so the code is 0 and only a note goes to
        // standard error. The restore row further down gets 2 for the same state.
        row("history of a save never written", Args("history %save"), none, 0, {}, QString(),
            QStringLiteral("No earlier version"));
        row("help", Args("--help"), none, 0, {}, QStringLiteral("Usage: korvane-cli COMMAND"),
            QString());
        row("help of a command", Args("set --help"), none, 0, {}, QStringLiteral("--no-backup"),
            QString());
        row("version", Args("--version"), none, 0, {}, Commands::VersionLine(), QString());
        row("version of a command", Args("show --version"), none, 0, {}, Commands::VersionLine(),
            QString());

        // set: every field, the editors' integer rules.
        row("set level", Args("set %save character 5 level=42"), none, 0, {{level5, 42}}, QString(),
            QString());
        // Three fields go in with one write, so commandLine() still finds a single version in the
        // history.
        row("set three fields", Args("set %save character 31 level=99 exp=0 command=50"), none, 0,
            {{At(CharacterTable(), 31, 0), 99},
             {At(CharacterTable(), 31, 1), 0},
             {At(CharacterTable(), 31, 2), 50}},
            QString(), QString());
        // Durability takes two bytes, the low one first: 999 is 0x03E7, so E7 goes to the field's
        // position and 03 to the one after it.
        row("set durability, two bytes", Args("set %save mecha 31 durability=999"), none, 0,
            {{At(MechaTable(), 31, 1), 0xE7}, {At(MechaTable(), 31, 1) + 1, 0x03}}, QString(),
            QString());
        row("set type and mobility in hex", Args("set %save mecha 0 type=28 mobility=0x1F"), none, 0,
            {{At(MechaTable(), 0, 0), 28}, {At(MechaTable(), 0, 2), 31}}, QString(), QString());
        // Given as a list because Args() would split at the blanks. Blanks around a value, $ for
        // hex and a plus sign are accepted: " $1F " is 31 and "+7" is 7.
        row("dollar, sign, blanks",
            QStringList{"set", "%save", "character", "0", "level= $1F ", "exp=+7"}, none, 0,
            {{At(CharacterTable(), 0, 0), 31}, {At(CharacterTable(), 0, 1), 7}}, QString(), QString());
        // The slot number follows the same integer rules as the values; $1F is 31, the last slot.
        row("slot in hex", Args("set %save character $1F level=2"), none, 0,
            {{At(CharacterTable(), 31, 0), 2}}, QString(), QString());
        // Slot 12 holds type 30, beyond the last entry 28. Only the new value has to be in range,
        // so such a slot can be brought back to an entry.
        row("type of no entry to an entry", Args("set %save mecha 12 type=0"), none, 0,
            {{At(MechaTable(), 12, 0), 0}}, QString(), QString());
        row("set with --no-backup", Args("set %save character 5 level=42 --no-backup"), none, 0,
            {{level5, 42}}, QString(), QString());
        // The level is 16 already, so there is nothing to write: no report, no .BAK and no
        // version.
        row("the value the file holds", Args("set %save character 5 level=16"), none, 0, {}, QString(),
            QString());

        // set: bad input, nothing written.
        row("level above range", Args("set %save character 3 level=100"), none, 2, {}, QString(),
            QStringLiteral("character slot 3, level: 100 is outside 0 to 99."));
        row("negative", Args("set %save character 0 exp=-1"), none, 2, {}, QString(),
            QStringLiteral("character slot 0, exp: -1 is outside 0 to 99."));
        row("type 29", Args("set %save mecha 0 type=29"), none, 2, {}, QString(),
            QStringLiteral("mecha slot 0, type: 29 is outside 0 to 28."));
        row("durability 1000", Args("set %save mecha 0 durability=1000"), none, 2, {}, QString(),
            QStringLiteral("mecha slot 0, durability: 1000 is outside 0 to 999."));
        // $64 is 100; the message gives the number in decimal, however it was typed.
        row("mobility 100", Args("set %save mecha 0 mobility=$64"), none, 2, {}, QString(),
            QStringLiteral("mecha slot 0, mobility: 100 is outside 0 to 99."));
        // The range is checked for all values before anything is written, so the valid level=42
        // does not reach the file either.
        row("one bad value of two", Args("set %save character 5 level=42 command=256"), none, 2, {},
            QString(), QStringLiteral("character slot 5, command: 256 is outside 0 to 99."));
        row("no integer", Args("set %save character 5 level=12a"), none, 2, {}, QString(),
            QStringLiteral("'12a' is not an integer"));
        row("empty value", Args("set %save character 5 level="), none, 2, {}, QString(),
            QStringLiteral("'' is not an integer"));
        row("slot 32", Args("set %save character 32 level=1"), none, 2, {}, QString(),
            QStringLiteral("There is no slot '32'"));
        row("unknown table", Args("set %save robot 0 level=1"), none, 2, {}, QString(),
            QStringLiteral("Unknown table 'robot'"));
        row("field of the other table", Args("set %save character 0 type=1"), none, 2, {}, QString(),
            QStringLiteral("Unknown field 'type': a character slot has level, exp, command."));
        row("no equals sign", Args("set %save character 0 level"), none, 2, {}, QString(),
            QStringLiteral("'level' is not FIELD=VALUE."));
        row("a field twice", Args("set %save character 0 level=1 level=2"), none, 2, {}, QString(),
            QStringLiteral("The field level is given twice."));
        row("no field", Args("set %save character 0"), none, 2, {}, QString(),
            QStringLiteral("Usage: korvane-cli set"));
        row("unknown option", Args("set %save character 0 level=1 --forse"), none, 2, {}, QString(),
            QStringLiteral("Unknown option '--forse'; the closest known one is '--force'."));

        // import.
        row("import one field", Args("import %save -"), R"({"characters": [{"slot": 5, "level": 42}]})",
            0, {{level5, 42}}, QString(), QString());
        // The placeholder makes commandLine() write the input to in.json before the run and expect
        // that file among the folder's entries.
        row("import from a file", Args("import %save %json"), R"({"mecha": [{"slot": 9, "type": 3}]})",
            0, {{At(MechaTable(), 9, 0), 3}}, QString(), QString());
        // A text in the JSON goes through the same integer rules as an argument of set, blanks and
        // $ included.
        row("import a text in the integer rules", Args("import %save -"),
            R"({"characters": [{"slot": 5, "level": " $1F "}]})", 0, {{level5, 31}}, QString(),
            QString());
        // These keys are what export adds to describe a save. Import accepts and ignores them even
        // when they are wrong, as here, so an edited export can be read back; mobility alone is
        // written.
        row("import passes over what describes", Args("import %save -"),
            R"({"size": 1, "shortFile": true, "mecha": [{"slot": 1, "tab": "x", "typeEntry": "y", "mobility": 2}]})",
            0, {{At(MechaTable(), 1, 2), 2}}, QString(), QString());
        // 120 and 1200 are what the file holds. A value equal to the file's own is not checked
        // against the range, otherwise the export of such a save could not be imported again.
        row("an unchanged value out of range is not checked", Args("import %save -"),
            R"({"characters": [{"slot": 3, "level": 120}, {"slot": 5, "level": 42}], "mecha": [{"slot": 4, "durability": 1200}]})",
            0, {{level5, 42}}, QString(), QString());
        // Export writes null for a field beyond the end of a short file, so import takes it as
        // leaving the field alone.
        row("null writes nothing", Args("import %save -"),
            R"({"characters": [{"slot": 5, "level": null}]})", 0, {}, QString(), QString());
        // The path counts array entries from 0 and is not the slot number: entry 1 is slot 6 here.
        // The valid entry before it is not written either.
        row("import out of range", Args("import %save -"),
            R"({"characters": [{"slot": 5, "level": 42}, {"slot": 6, "exp": 100}]})", 2, {}, QString(),
            QStringLiteral(
                "standard input: .characters[1].exp: 100 (character slot 6, exp) is outside 0 to 99."));
        // One more than the 120 the file holds, so the value counts as changed and the range
        // applies.
        row("import a changed value out of range", Args("import %save -"),
            R"({"characters": [{"slot": 3, "level": 121}]})", 2, {}, QString(),
            QStringLiteral("is outside 0 to 99"));
        row("import type 29", Args("import %save -"), R"({"mecha": [{"slot": 0, "type": 29}]})", 2, {},
            QString(), QStringLiteral("is outside 0 to 28"));
        // The input is two lines, each ended by a newline, so the parser runs out of text at the
        // start of the third.
        row("bad JSON", Args("import %save -"), "{\n  \"characters\": [\n", 2, {}, QString(),
            QStringLiteral("standard input: line 3, column 1: this is not JSON"));
        row("not an object", Args("import %save -"), "[]", 2, {}, QString(),
            QStringLiteral("must be an object"));
        row("unknown key", Args("import %save -"), R"({"robots": []})", 2, {}, QString(),
            QStringLiteral(".robots: unknown key"));
        row("unknown field", Args("import %save -"),
            R"({"characters": [{"slot": 1}, {"slot": 2, "lvl": 3}]})", 2, {}, QString(),
            QStringLiteral(
                ".characters[1].lvl: unknown field; a character slot has level, exp, command."));
        row("slots not an array", Args("import %save -"), R"({"mecha": {"slot": 1}})", 2, {}, QString(),
            QStringLiteral(".mecha: expected an array of slots."));
        row("slot missing", Args("import %save -"), R"({"mecha": [{"type": 1}]})", 2, {}, QString(),
            QStringLiteral(".mecha[0]: the slot number is missing."));
        row("slot out of range", Args("import %save -"), R"({"mecha": [{"slot": 32, "type": 1}]})", 2,
            {}, QString(), QStringLiteral(".mecha[0].slot: expected a slot number from 0 to 31."));
        // Refused although neither entry sets a field: a slot may be listed once only.
        row("slot twice", Args("import %save -"), R"({"mecha": [{"slot": 1}, {"slot": 1}]})", 2, {},
            QString(), QStringLiteral(".mecha[1]: slot 1 is given twice."));
        row("not a whole number", Args("import %save -"), R"({"mecha": [{"slot": 1, "type": 1.5}]})", 2,
            {}, QString(), QStringLiteral(".mecha[0].type: 1.5 is not a whole number."));
        row("a text that is no integer", Args("import %save -"),
            R"({"mecha": [{"slot": 1, "type": "one"}]})", 2, {}, QString(),
            QStringLiteral(".mecha[0].type: 'one' is not an integer."));
        row("a value of another kind", Args("import %save -"),
            R"({"mecha": [{"slot": 1, "type": [1]}]})", 2, {}, QString(),
            QStringLiteral(".mecha[0].type: expected a number"));
        // An input file that cannot be read gives 3, while one with broken content gives 2.
        row("no JSON file", Args("import %save nothing-here.json"), none, 3, {}, QString(),
            QStringLiteral("Cannot read nothing-here.json"));

        // Files that cannot be read, usage.
        row("show of no file", Args("show nothing-here.fts"), none, 3, {}, QString(),
            QStringLiteral("nothing-here.fts cannot be read: No such file or directory"));
        row("set of no file", Args("set nothing-here.fts character 0 level=1"), none, 3, {}, QString(),
            QStringLiteral("nothing-here.fts cannot be read: No such file or directory"));
        // The expected text stops before the system's reason, so unlike its neighbours this row is
        // not skipped on Windows.
        row("diff with no file", Args("diff %save nothing-here.fts"), none, 3, {}, QString(),
            QStringLiteral("nothing-here.fts cannot be read"));
        row("restore with no history", Args("restore %save"), none, 2, {}, QString(),
            QStringLiteral("nothing to restore"));
        row("no command", QStringList(), none, 2, {}, QString(),
            QStringLiteral("A command is missing."));
        row("unknown command", Args("open %save"), none, 2, {}, QString(),
            QStringLiteral("Unknown command 'open'."));
        row("show of two files", Args("show %save %save"), none, 2, {}, QString(),
            QStringLiteral("Usage: korvane-cli show FILE"));
        row("diff of one file", Args("diff %save"), none, 2, {}, QString(),
            QStringLiteral("Usage: korvane-cli diff"));
    }

    // The table holds the commands in the help's order, and the top help
    // lists them so.
    void topHelpListsTheTableInItsOrder()
    {
        QStringList names;
        for (const CliCommand &command : CommandTable::All())
            names << command.name;
        // The list is written out by hand, so adding or moving a command means changing it here as
        // well.
        QCOMPARE(names,
                 QStringList({"show", "set", "export", "import", "diff", "history", "restore", "help"}));
        const QString help = CommandTable::TopHelp(80);
        qsizetype at = help.indexOf(QStringLiteral("Commands:\n"));
        QVERIFY(at >= 0);
        for (const QString &name : names) {
            // Each search starts at the previous find, so a name out of order is not found again
            // and -1 fails the check. The line break and indent before the name and the blank
            // after it keep words inside a description from matching.
            const qsizetype found = help.indexOf(QStringLiteral("\n  ") + name + u' ', at);
            QVERIFY2(found > at, qPrintable(name));
            at = found;
        }
    }

    // A command's help lists the fields exactly when its row says so, and
    // its example begins with the program's name.
    void commandHelpFollowsItsRow_data()
    {
        // The rows do not follow the table by themselves: a new command needs one of its own to be
        // covered.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listsFields");
        QTest::newRow("show") << "show" << false;
        QTest::newRow("set") << "set" << true;
        QTest::newRow("export") << "export" << false;
        QTest::newRow("import") << "import" << false;
        QTest::newRow("diff") << "diff" << false;
        QTest::newRow("history") << "history" << false;
        QTest::newRow("restore") << "restore" << false;
        QTest::newRow("help") << "help" << false;
    }

    // The last of an option's names is taken for the long one and looked up with two dashes, so an
    // option of the table has to list its short name first.
    void commandHelpFollowsItsRow()
    {
        QFETCH(QString, name);
        QFETCH(bool, listsFields);
        const CliCommand *command = CommandTable::Named(name);
        QVERIFY(command != nullptr);
        QCOMPARE(command->listsFields, listsFields);
        const QString help = CommandTable::CommandHelp(*command, 80);
        QCOMPARE(help.contains(QStringLiteral("\nFields:\n")), listsFields);
        QVERIFY(help.contains(QStringLiteral("Example:\n  korvane-cli ") + name + u' '));
        // Every option of the row, and help and version, are in the help.
        for (const QCommandLineOption &option :
             command->options + QList<QCommandLineOption>{CliCommand::Help(), CliCommand::Version()})
            QVERIFY2(help.contains(QStringLiteral("--") + option.names().constLast()),
                     qPrintable(option.names().constLast()));
    }

    // Runs one row from a fresh save to the comparison of streams, bytes, copies and folder. What
    // the files must look like afterwards follows from changes alone, so a row need not say
    // anything about the .BAK or the history.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(ByteChanges, changes);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        // The reason given is the system's own text, which Windows words its own way.
        if (stderrHas.endsWith(QLatin1String(": No such file or directory")))
            SKIP_ON_WINDOWS("the system's reason is Linux's text");

        SaveFolder folder;
        QVERIFY(folder.IsValid());
        const QByteArray before = folder.Bytes();
        const QString json = folder.File(QStringLiteral("in.json"));
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%json"), json);
        // Written only for rows that name it; in the others an in.json would turn up as an
        // unexpected entry.
        if (arguments.contains(json))
            QVERIFY(WriteWholeFile(json, input));

        const Run run = RunCommand(arguments, folder.Path(), input);
        QCOMPARE(run.code, code);
        if (stdoutHas.isEmpty())
            QCOMPARE(run.out, QByteArray());
        else
            QVERIFY2(run.out.contains(stdoutHas.toUtf8()), run.out.constData());
        // A write says in one line what it changed and where the old file is.
        if (stderrHas.isEmpty() && !changes.isEmpty())
            stderrHas = QStringLiteral(" written: ");
        // Only a run that changed nothing and has no message to give gets here, and it must be
        // silent.
        if (stderrHas.isEmpty()) {
            QCOMPARE(run.err, QByteArray());
        } else {
            QVERIFY2(run.err.contains(stderrHas.toUtf8()), run.err.constData());
            // Each line must carry the program's name, not just the first. Splitting leaves an
            // empty piece behind the final newline, which is let through.
            for (const QByteArray &line : run.err.split('\n'))
                QVERIFY2(line.isEmpty() || line.startsWith("korvane-cli: "), line.constData());
        }

        // Starts from the old bytes and overwrites the listed positions, so a byte changed
        // anywhere else, or a different length, fails the comparison too.
        QByteArray expected = before;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            expected[it.key()] = char(it.value());
        QCOMPARE(folder.Bytes(), expected);

        // A write leaves the old file as the .BAK and as the one version in
        // the history; no write leaves neither.
        const QList<SaveVersion> versions = folder.Versions();
        if (changes.isEmpty()) {
            QVERIFY(!QFile::exists(folder.BackUp()));
            QVERIFY(versions.isEmpty());
        } else {
            QCOMPARE(ReadWholeFile(folder.BackUp()), before);
            QCOMPARE(versions.size(), 1);
            // Read() gives an optional, so a version that is listed but cannot be read fails here
            // as well.
            QCOMPARE(SaveHistory(folder.Path()).Read(versions.first().name),
                     std::optional<QByteArray>(before));
        }
        // The complete list of what may stand in the folder, so a temporary file left behind by a
        // write fails the row. Versions in the history do not show up among these names.
        QStringList expectedEntries{QStringLiteral("save1.fts")};
        if (!changes.isEmpty())
            expectedEntries << QStringLiteral("save1.BAK");
        if (arguments.contains(json))
            expectedEntries << QStringLiteral("in.json");
        // The names were added in another order than the sorted one that Entries() returns.
        expectedEntries.sort();
        QCOMPARE(folder.Entries(), expectedEntries);
    }

    // export, then import of what it printed, writes nothing: out-of-range
    // values, types without an entry and short files included.
    // A save that cannot be read is named with the reason its load carried:
    // one larger than a save can be, one another program holds locked (the
    // old program's read error), one that is no regular file.
    void aSaveThatCannotBeReadIsNamedWithItsReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("larger than 2 GiB")
            << "large" << QStringLiteral("cannot be read: it is larger than the 2 GiB a save can be.");
        QTest::newRow("held by another program")
            << "held" << QStringLiteral("cannot be read: it is in use by another program.");
        QTest::newRow("a folder") << "folder" << QStringLiteral("cannot be read: Is a directory");
    }
    void aSaveThatCannotBeReadIsNamedWithItsReason()
    {
        QFETCH(QString, fault);
        QFETCH(QString, stderrHas);
        if (fault != u"large")
            SKIP_ON_WINDOWS(
                "another reader shares the file on Windows, and a folder's reason is Windows' text");
        SaveFolder folder;
        QVERIFY(folder.IsValid());
        QString path = folder.Path();
        // Declared outside the branches so that a lock taken for the "held" row lasts until the
        // command has run; the other rows leave it unopened.
        ExclusiveFile holder(path);
        if (fault == u"large") {
            // Sparse: no disk room is taken for the 2 GiB.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // 1 shifted by 31 is 2147483648, one more than an int can hold, so the shift is done
            // in qint64.
            QVERIFY(file.resize(qint64(1) << 31));
        } else if (fault == u"held") {
            QVERIFY(holder.OpenForReading());
        } else {
            path = folder.File(QStringLiteral("a-folder"));
            QVERIFY(QDir().mkpath(path));
        }
        const Run run = RunCommand({QStringLiteral("show"), path});
        QCOMPARE(run.code, 3);
        // Named as the program shows paths: with "\" on Windows.
        QVERIFY2(QString::fromUtf8(run.err).contains(ShownPath(path) + u' ' + stderrHas),
                 run.err.constData());
    }

    void exportThenImportLeavesTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Puts every field out of its range at once, which the import must accept because nothing
        // in it differs from the file.
        QByteArray high(kSaveSize, char(0xFF)); // type 255, durability 65535
        QTest::newRow("the fixture") << Save();
        QTest::newRow("every byte 0xFF") << high;
        QTest::newRow("all zero") << QByteArray(kSaveSize, '\0');
        QTest::newRow("short: characters only") << Save(1000);
        // A size of position plus one ends the file right behind the low byte of slot 20's
        // durability. Half a value is no value, so it is exported as null and must not be
        // completed by the import.
        QTest::newRow("short: within a durability")
            << Save(At(MechaTable(), 20, 1) + 1); // its low byte only
        QTest::newRow("short: one byte") << Save(1);
        QTest::newRow("empty") << QByteArray();
        // The bytes behind a whole save do not appear in the JSON; they survive because the import
        // finds nothing to write.
        QTest::newRow("longer than a save") << Save(40000);
    }

    // Feeds the export's own output back on standard input and expects a silent run without
    // copies. Values equal to the file's escape the range check, and the nulls of a short file are
    // passed over.
    void exportThenImportLeavesTheFile()
    {
        QFETCH(QByteArray, bytes);
        SaveFolder folder(bytes);
        const Run exported = RunCommand({QStringLiteral("export"), folder.Path()});
        QCOMPARE(exported.code, 0);
        const Run imported = RunCommand({QStringLiteral("import"), folder.Path(), QStringLiteral("-")},
                                        QString(), exported.out);
        QCOMPARE(imported.code, 0);
        QCOMPARE(imported.err, QByteArray());
        QCOMPARE(folder.Bytes(), bytes);
        QVERIFY(!QFile::exists(folder.BackUp()));
        QVERIFY(folder.Versions().isEmpty());
    }

    // A field past the end that an import sets makes the file longer, with
    // zero bytes up to it, and says so.
    void importPastTheEndLengthensTheFile()
    {
        // 1000 bytes hold the characters but end before the mecha table, so the field imported
        // below lies wholly past the end.
        const QByteArray bytes = Save(1000);
        SaveFolder folder(bytes);
        const QByteArray json = R"({"mecha": [{"slot": 0, "mobility": 7}]})";
        // Too short for the field: refused, unless forced.
        const Run refused =
            RunCommand({QStringLiteral("import"), folder.Path(), QStringLiteral("-")}, QString(), json);
        // The input is valid and the file is what does not fit, so the code is 3 and not 2. The
        // refusal comes before any copy is made, hence no .BAK.
        QCOMPARE(refused.code, 3);
        QVERIFY2(refused.err.contains("is 1000 bytes, too short to hold the fields this would write"),
                 refused.err.constData());
        QCOMPARE(folder.Bytes(), bytes);
        QVERIFY(!QFile::exists(folder.BackUp()));

        const Run run = RunCommand({QStringLiteral("import"), folder.Path(), QStringLiteral("-"),
                                    QStringLiteral("--force")},
                                   QString(), json);
        QCOMPARE(run.code, 0);
        // The position of the byte itself, so the shortest file that holds it has one byte more,
        // which is the size the report names.
        const int at = At(MechaTable(), 0, 2);
        QVERIFY2(run.err.contains(QByteArray("It grew from 1000 to ") + QByteArray::number(at + 1)),
                 run.err.constData());
        // The old bytes, zeros across the gap, then the value as the last byte: the file grows
        // just as far as the field needs, not to the size of a whole save.
        QByteArray expected = bytes + QByteArray(at + 1 - bytes.size(), '\0');
        expected[at] = 7;
        QCOMPARE(folder.Bytes(), expected);
        QCOMPARE(ReadWholeFile(folder.BackUp()), bytes);
    }

    // The shape docs/cli.md gives, checked once on the whole document.
    void jsonShape()
    {
        // The cut falls inside the last mecha record: its type is whole, its durability has one
        // byte of two, and its mobility is gone.
        SaveFolder folder(Save(At(MechaTable(), 31, 1) + 1)); // mecha 31's durability cut
        const QJsonObject document = ExportOf(folder.Path());
        // QJsonObject returns its keys sorted, so the expected lists here and below are
        // alphabetical, whatever order export prints them in.
        QCOMPARE(document.keys(), (QStringList{"characters", "mecha", "shortFile", "size"}));
        QCOMPARE(document.value("size").toInteger(), qint64(At(MechaTable(), 31, 1) + 1));
        QCOMPARE(document.value("shortFile"), QJsonValue(true));
        const QByteArray bytes = folder.Bytes();

        const QJsonArray characters = document.value("characters").toArray();
        QCOMPARE(characters.size(), 32);
        for (int slot = 0; slot < 32; ++slot) {
            const QJsonObject record = characters.at(slot).toObject();
            QCOMPARE(record.keys(), (QStringList{"command", "exp", "level", "slot", "tab"}));
            QCOMPARE(record.value("slot"), QJsonValue(slot));
            QCOMPARE(record.value("tab").toString(), SaveLayout::TabCaptions().at(slot));
            // Must stand in the order of the field index that At() takes: level is 0, exp is 1 and
            // command is 2.
            const QStringList names{"level", "exp", "command"};
            for (int field = 0; field < 3; ++field)
                QCOMPARE(record.value(names[field]),
                         QJsonValue(int(uchar(bytes[At(CharacterTable(), slot, field)]))));
        }

        const QJsonArray mecha = document.value("mecha").toArray();
        QCOMPARE(mecha.size(), 32);
        for (int slot = 0; slot < 32; ++slot) {
            const QJsonObject record = mecha.at(slot).toObject();
            const int type = uchar(bytes[At(MechaTable(), slot, 0)]);
            QStringList keys{"durability", "mobility", "slot", "tab", "type"};
            // Types 0 to 28 have an entry to name; slot 12 with its type 30 must come without the
            // key. Appending keeps the list sorted, since typeEntry follows type.
            if (type <= 28)
                keys.append("typeEntry");
            QCOMPARE(record.keys(), keys);
            QCOMPARE(record.value("type"), QJsonValue(type));
            if (type <= 28)
                QCOMPARE(record.value("typeEntry").toString(), SaveLayout::MechaTypeNames().at(type));
            // A durability with one byte of two must come out as null and not as its low byte.
            // Leaving the round here also keeps the code below from reading past the end of the
            // bytes.
            if (slot == 31) {
                QCOMPARE(record.value("durability"), QJsonValue(QJsonValue::Null));
                QCOMPARE(record.value("mobility"), QJsonValue(QJsonValue::Null));
                continue;
            }
            const int at = At(MechaTable(), slot, 1);
            // Low byte first, with uchar so that bytes from 0x80 on do not turn negative. Slot 4
            // holds B0 and 04, which is 176 + 4 * 256 = 1200.
            QCOMPARE(record.value("durability"),
                     QJsonValue(int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8));
        }
        // The loops compare with the file's own bytes; these lines name the fixture's odd values
        // outright, so a fixture that no longer held them would be noticed.
        QCOMPARE(mecha.at(12).toObject().value("type"), QJsonValue(30));
        QCOMPARE(mecha.at(9).toObject().value("typeEntry"), QJsonValue(QStringLiteral("×")));
        QCOMPARE(mecha.at(4).toObject().value("durability"), QJsonValue(1200));
        QCOMPARE(characters.at(3).toObject().value("level"), QJsonValue(120));
        // show --json prints the same document.
        const Run shown = RunCommand({QStringLiteral("show"), folder.Path(), QStringLiteral("--json")});
        QCOMPARE(QJsonDocument::fromJson(shown.out).object(), document);
    }

    // After a write, diff of the .BAK and the file names the fields that
    // changed and counts the other bytes.
    void diffOfTheBackUp()
    {
        SaveFolder folder;
        const Run set = RunCommand(Args("set %save mecha 4 durability=999 mobility=0"), folder.Path());
        QCOMPARE(set.code, 0);
        // The .BAK is named first, so its values are the left column and "a" in the JSON, and
        // those of the file after the write are the right column and "b".
        const Run text = RunCommand({QStringLiteral("diff"), folder.BackUp(), folder.Path()});
        // 1 means that the files differ, which is a result and not a failure, so standard error
        // must stay empty.
        QCOMPARE(text.code, 1);
        QCOMPARE(text.err, QByteArray());
        const QList<QByteArray> lines = text.out.split('\n');
        QCOMPARE(lines.size(), 4); // header, two fields, and the end of the last line
        QVERIFY(lines[0].startsWith("table"));
        QCOMPARE(lines[1].simplified(), QByteArray("mecha 4 ４ durability 1200 999"));
        // In the fixture a mecha's mobility is 5 plus twice its slot: 13 here, and 23 and 29 for
        // slots 9 and 12 in showsTheTables().
        QCOMPARE(lines[2].simplified(),
                 QByteArray("mecha 4 ４ mobility ") + QByteArray::number(5 + 4 * 2) + QByteArray(" 0"));

        const Run json = RunCommand({QStringLiteral("diff"), folder.BackUp(), folder.Path(),
                                     QStringLiteral("--json")});
        QCOMPARE(json.code, 1);
        const QJsonObject document = QJsonDocument::fromJson(json.out).object();
        // Both changes lie in known fields, and bytes inside fields are not counted here a second
        // time.
        QCOMPARE(document.value("otherBytes"), QJsonValue(0));
        const QJsonArray fields = document.value("fields").toArray();
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0).toObject(), (QJsonObject{{"table", "mecha"},
                                                       {"slot", 4},
                                                       {"tab", "４"},
                                                       {"field", "durability"},
                                                       {"a", 1200},
                                                       {"b", 999}}));

        // A byte outside every field is counted, not named.
        QByteArray other = folder.Bytes();
        // Position 0 belongs to no field, and flipping a bit changes the byte whatever it holds.
        other[0] = char(other[0] ^ 1);
        QVERIFY(WriteWholeFile(folder.File("other.fts"), other));
        const Run counted =
            RunCommand({QStringLiteral("diff"), folder.Path(), folder.File("other.fts")});
        QCOMPARE(counted.code, 1);
        // This line is the whole output: when no field differs, not even the table's header is
        // printed.
        QCOMPARE(counted.out, QByteArray("Other bytes that differ: 1\n"));
    }

    // Each write keeps the file it replaces; restore puts a version back
    // through the same write, so the version it replaces is kept as well.
    void historyAndRestore()
    {
        SaveFolder folder;
        const QByteArray original = folder.Bytes();
        QCOMPARE(RunCommand(Args("set %save character 5 level=42"), folder.Path()).code, 0);
        const QByteArray first = folder.Bytes();
        QCOMPARE(RunCommand(Args("set %save mecha 0 type=2"), folder.Path()).code, 0);
        const QByteArray second = folder.Bytes();

        QList<SaveVersion> versions = folder.Versions();
        // Versions come oldest first. The first is the original and the second the file with level
        // 42, while the save itself now holds both changes.
        QCOMPARE(versions.size(), 2);
        const Run listed = RunCommand(Args("history %save"), folder.Path());
        QCOMPARE(listed.code, 0);
        QVERIFY2(listed.out.contains(versions[0].name.toUtf8() + ' '), listed.out.constData());
        // Differences are taken against the save as it stands now, not against the next version.
        // So the original differs in level and type, and the newer version, which already has the
        // level, in the type alone.
        QVERIFY(listed.out.contains("character 5: level; mecha 0: type"));
        QVERIFY(listed.out.contains("  mecha 0: type\n"));

        const Run json = RunCommand(Args("history %save --json"), folder.Path());
        const QJsonArray entries =
            QJsonDocument::fromJson(json.out).object().value("versions").toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).toObject().value("version").toString(), versions[1].name);
        QCOMPARE(entries.at(1).toObject().value("size"), QJsonValue(kSaveSize));
        QCOMPARE(
            entries.at(1).toObject().value("differences").toObject().value("fields").toArray().size(),
            1);

        // The newest by default: the file before the second write.
        QCOMPARE(RunCommand(Args("restore %save"), folder.Path()).code, 0);
        QCOMPARE(folder.Bytes(), first);
        QCOMPARE(ReadWholeFile(folder.BackUp()), second);
        versions = folder.Versions();
        // The restore was a write too: the history now holds the original, the file after the
        // first set and the file after the second.
        QCOMPARE(versions.size(), 3);
        QCOMPARE(SaveHistory(folder.Path()).Read(versions.last().name),
                 std::optional<QByteArray>(second));

        // A named version, with or without its extension.
        QString oldest = versions.first().name;
        // Takes off the four characters of ".fts"; the full name is accepted as well.
        oldest.chop(4);
        QCOMPARE(RunCommand({QStringLiteral("restore"), folder.Path(), oldest}).code, 0);
        QCOMPARE(folder.Bytes(), original);

        // Shaped like a version's name, but no version has it. That is bad input, so the code is 2
        // and the save stays as the last restore left it.
        const Run unknown = RunCommand(Args("restore %save 20000101T000000.000Z.fts"), folder.Path());
        QCOMPARE(unknown.code, 2);
        QVERIFY(unknown.err.contains("is no kept version"));
        QCOMPARE(folder.Bytes(), original);
    }

    // A save that is gone comes back from its history.
    void restoreOfARemovedSave()
    {
        SaveFolder folder;
        QCOMPARE(RunCommand(Args("set %save character 5 level=42"), folder.Path()).code, 0);
        const QByteArray written = folder.Bytes();
        // Takes away the save only; its history has to outlast it for the restore to find a
        // version.
        QVERIFY(QFile::remove(folder.Path()));
        const Run run = RunCommand(Args("restore %save"), folder.Path());
        QCOMPARE(run.code, 0);
        // What returns is the file from before the set. The removed content had not been replaced
        // by a write, so no version of it was kept.
        QCOMPARE(folder.Bytes(), Save());
        // Gives the comparison above its meaning: the set must have changed the file, or getting
        // the fixture back would prove nothing.
        QVERIFY(written != Save());
    }

    // A copy that cannot be made: a history folder another user could
    // change keeps no version, so the write is refused unless --no-backup;
    // a .BAK that cannot be replaced (a folder stands at its name) while the
    // version is kept lets the write go on, and the report says so.
    void aCopyThatCannotBeMade_data()
    {
        QTest::addColumn<bool>("unsafeHistory");
        QTest::addColumn<bool>("backUpBlocked");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("no version: refused")
            << true << false << QStringList() << 3
            << QStringLiteral("The file before could not be kept as a version in the history: "
                              "nothing was written. --no-backup writes all the same.");
        QTest::newRow("no version, --no-backup")
            << true << false << QStringList{"--no-backup"} << 0
            << QStringLiteral("The file before is kept as %bak; no version of it could be kept");
        // The text ends where the version's name begins, since that name is not known until the
        // write has happened.
        QTest::newRow("no .BAK, the version kept")
            << false << true << QStringList() << 0
            << QStringLiteral("The .BAK could not be updated; the file before is kept as version ");
        QTest::newRow("neither, --no-backup")
            << true << true << QStringList{"--no-backup"} << 0
            << QStringLiteral("Neither a .BAK nor a version of the file before could be kept.");
        // The same faults as in the row before; only the option is missing, and that turns the
        // write into a refusal.
        QTest::newRow("neither: refused")
            << true << true << QStringList() << 3
            << QStringLiteral("Neither the .BAK nor the copy in the history could be made");
    }

    void aCopyThatCannotBeMade()
    {
        QFETCH(bool, unsafeHistory);
        QFETCH(bool, backUpBlocked);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QString, stderrHas);
        // A folder others may change is made so by POSIX modes here; on
        // Windows the history's folders are judged by their owner and DACL.
        if (unsafeHistory)
            SKIP_ON_WINDOWS("a history folder made unsafe by POSIX modes");
        SaveFolder folder;
        const QByteArray before = folder.Bytes();
        const QString data = folder.File(QStringLiteral("data"));
        if (unsafeHistory) {
            // Made before the command runs, so that the tool meets this folder with its loose
            // modes instead of creating one of its own.
            QVERIFY(QDir().mkpath(data));
            // Qt keeps one hex digit each for owner, user, group and others; 7 in each grants
            // reading, writing and executing, and it is the writing by others that spoils the
            // folder for the history.
            QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions(0x7777)));
        }
        // The folder inside keeps the blocking one from being empty, so it could not be removed as
        // an empty folder either.
        if (backUpBlocked)
            QVERIFY(QDir().mkpath(folder.BackUp() + QStringLiteral("/inside")));

        const Run run = RunCommand(Args("set %save character 5 level=42") + options, folder.Path());
        QCOMPARE(run.code, code);
        // The expected text names the .BAK by its path, which exists only once the folder has been
        // made.
        stderrHas.replace(QStringLiteral("%bak"), folder.BackUp());
        QVERIFY2(run.err.contains(stderrHas.toUtf8()), run.err.constData());
        // The unsafe folder is named, with what to do about it.
        if (unsafeHistory && !backUpBlocked && code != 0)
            QVERIFY2(run.err.contains(QStringLiteral("korvane-cli: Other users can change %1, so no "
                                                     "earlier version is kept or read there.")
                                          .arg(data)
                                          .toUtf8()),
                     run.err.constData());
        // Ties the two together in both directions: a refusal must leave the bytes alone, and code
        // 0 must mean that they changed.
        QCOMPARE(folder.Bytes() != before, code == 0);
        // The .BAK, where it can be made, holds the file before (a refused
        // write made it before it asked, as the window does).
        if (!backUpBlocked)
            QCOMPARE(ReadWholeFile(folder.BackUp()), before);
        else
            QVERIFY(QFileInfo(folder.BackUp()).isDir());
        // The condition covers both terms before the question mark. Only the row with the blocked
        // .BAK and a usable history comes to 1; the others have an unsafe history and keep
        // nothing.
        QCOMPARE(folder.Versions().size(), unsafeHistory || code != 0 ? 0 : 1);
    }

    // A kept version whose content no longer matches its record is marked
    // in history and put back only with --force; --dry-run tells what a
    // restore would change and writes nothing.
    void aDamagedVersionAndADryRun()
    {
        SaveFolder folder;
        const QByteArray original = folder.Bytes();
        QCOMPARE(RunCommand(Args("set %save character 5 level=42 --quiet"), folder.Path()).code, 0);
        const QByteArray written = folder.Bytes();

        const Run dry = RunCommand(Args("restore %save --dry-run"), folder.Path());
        QCOMPARE(dry.code, 0);
        // What a dry run finds is its result, so it goes to standard output and nothing goes to
        // standard error.
        QCOMPARE(dry.err, QByteArray());
        // The value the save holds now comes first and the one the restore would bring back
        // second: 42, then the fixture's 16.
        QVERIFY2(dry.out.contains("character     5  ５   level   42     16\n"
                                  "Nothing was written (--dry-run).\n"),
                 dry.out.constData());
        QCOMPARE(folder.Bytes(), written);
        // Still the one version that the set left; a dry run must not keep a copy of a file it
        // does not replace.
        QCOMPARE(folder.Versions().size(), 1);

        // One byte of the kept version changed in place, its record left.
        const SaveVersion version = folder.Versions().first();
        QFile file(version.path);
        // ReadWrite keeps the content; WriteOnly alone would empty the file first. The length
        // stays the same, so only the content can give the damage away.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(100));
        // The version holds the original, so flipping one bit of the original's byte is sure to
        // give a different one.
        const char flipped = char(original.at(100) ^ 0x40);
        QCOMPARE(file.write(&flipped, 1), qint64(1));
        file.close();

        const Run listed = RunCommand(Args("history %save"), folder.Path());
        // Listing still succeeds with a damaged version; it is marked in both forms of the output,
        // and only restoring it is refused.
        QCOMPARE(listed.code, 0);
        QVERIFY2(listed.out.contains("DAMAGED: content no longer matches its record"),
                 listed.out.constData());
        const Run json = RunCommand(Args("history %save --json"), folder.Path());
        QCOMPARE(FirstListedVersion(json.out).value("damaged"), QJsonValue(true));

        // No version is named, so restore picks the newest, which here is the damaged one and the
        // only one. It must refuse rather than report success.
        const Run refused = RunCommand(Args("restore %save"), folder.Path());
        QCOMPARE(refused.code, 3);
        QVERIFY2(refused.err.contains("is damaged: its content no longer matches its record. Nothing "
                                      "was written; --force restores it all the same."),
                 refused.err.constData());
        QCOMPARE(folder.Bytes(), written);

        const Run forced = RunCommand(Args("restore %save --force"), folder.Path());
        QCOMPARE(forced.code, 0);
        // With --force the kept bytes go back as they are, damage included, so the save ends as
        // the original with the flipped byte at position 100.
        QByteArray expected = original;
        expected[100] = flipped;
        QCOMPARE(folder.Bytes(), expected);
    }

    // Another program writes the file between the tool's read and its
    // write: nothing is written, the other program's content stays.
    void aChangeMeanwhileStopsTheWrite_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("set") << Args("set %save character 5 level=42") << QByteArray();
        QTest::newRow("import") << Args("import %save -")
                                << QByteArray(R"({"characters": [{"slot": 5, "level": 42}]})");
    }

    void aChangeMeanwhileStopsTheWrite()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        SaveFolder folder;
        QByteArray game = Save();
        // Byte 0 lies in no field, so all the field values are still those the tool read; the
        // change must be noticed from the file itself and not from its fields.
        game[0] = char(game[0] ^ 0x55);
        // The callback plays the other program. It refers to the folder and the bytes of this
        // function, which both outlive the run.
        const Run run =
            RunCommand(arguments, folder.Path(), input, [&] { WriteWholeFile(folder.Path(), game); });
        QCOMPARE(run.code, 3);
        QVERIFY2(run.err.contains("was changed or removed by another program"), run.err.constData());
        QCOMPARE(folder.Bytes(), game);
        // The change is noticed before any copy is made, so neither a .BAK nor a version of the
        // other program's content is left.
        QVERIFY(!QFile::exists(folder.BackUp()));
        QVERIFY(folder.Versions().isEmpty());
    }

    // The text table: the short-file notice, a type without an entry, the
    // values of the file.
    void showsTheTables()
    {
        SaveFolder folder(Save(1000));
        const Run run = RunCommand(Args("show %save"), folder.Path());
        QCOMPARE(run.code, 0);
        const QList<QByteArray> lines = run.out.split('\n');
        QVERIFY(lines[0].endsWith(": 1000 bytes"));
        // The warning goes to standard error; the table stays the result alone.
        QVERIFY2(run.err.startsWith("korvane-cli: Warning: "), run.err.constData());
        // 28162 bytes are enough to hold the last field, fewer than the 28672 of the whole
        // fixture, so a file between the two is not called short.
        QVERIFY(
            run.err.contains("is 1000 bytes, shorter than a save that holds every field (28162 bytes)"));
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(lines[3].simplified(), QByteArray("slot tab level exp command"));
        // A level out of range is shown as the file holds it, neither clamped nor left out.
        QCOMPARE(lines[7].simplified(), QByteArray("3 ３ 120 21 13"));
        QCOMPARE(lines[38].simplified(), QByteArray("slot tab type entry durability mobility"));
        // A dash stands for each value the file has no bytes for; slot and caption do not come
        // from the file and are shown all the same.
        QCOMPARE(lines[39].simplified(), QByteArray("0 主人公 - - - -"));

        SaveFolder whole;
        const QList<QByteArray> full = RunCommand(Args("show %save"), whole.Path()).out.split('\n');
        QVERIFY(full[0].endsWith(": 28672 bytes"));
        QCOMPARE(full[2], QByteArray("Characters"));
        QCOMPARE(full[38].simplified(), QByteArray("slot tab type entry durability mobility"));
        QCOMPARE(full[39 + 9].simplified(), QByteArray("9 ９ 0 × 280 23"));
        // Type 30 has no entry, so that column is blank and the line comes to one word fewer than
        // slot 9's once the blanks are folded.
        QCOMPARE(full[39 + 12].simplified(), QByteArray("12 １２ 30 340 29"));
        QCOMPARE(full[39 + 4].simplified(), QByteArray("4 ４ 5 5 1200 13"));
        // Columns line up as a terminal draws them (full-width captions take
        // two cells); the last column is aligned to the right.
        QCOMPARE(DisplayWidth(QStringLiteral("主人公１x")), 9);
        // Measures cells and not bytes or characters: in the check above, four full-width
        // characters at two cells and one x make 9. Each of the 32 slot lines must be as wide as
        // the header.
        for (int line = 4; line < 4 + 32; ++line)
            QCOMPARE(DisplayWidth(QString::fromUtf8(full[line])),
                     DisplayWidth(QString::fromUtf8(full[3])));
        // Byte offsets can be compared here because only digits and blanks stand before the
        // caption, each one byte and one cell.
        QCOMPARE(full[4].indexOf("主人公"), full[3].indexOf("tab"));
    }
};

// Starts a QCoreApplication only, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "CliCommandsTest.moc"
