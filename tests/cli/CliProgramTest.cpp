// The real korvane-cli, started as a script would start it: exit codes, the
// result alone on standard output, every message on standard error, and
// the messages' language from the locale.
#include "CliTestSupport.h"
#include "SkipOnWindows.h"
#include "cli/TextTable.h"
#include "platform/PathForm.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace CliFixture;

namespace {

// What one finished run left behind. The code stays -1 with both streams empty when the program
// did not start, ran past the time limit or crashed. No row expects -1, so comparing the code
// catches those three cases too.
struct ProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The locale variables are set only as given; the history folder is the
// test's own.
ProgramRun Start(const QStringList &arguments, const QMap<QString, QString> &locale = {{"LANG", "C"}},
                 const QByteArray &input = {}, bool stdoutFull = false)
{
    // The child inherits the environment of this test process, then loses the four variables that
    // could choose a language. A developer's own LANG or LC_ALL therefore cannot decide which
    // texts a row sees.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    // The map goes in after the removal, so an empty map leaves the child with no locale variable
    // at all. The row "no locale at all" depends on that.
    for (auto it = locale.cbegin(); it != locale.cend(); ++it)
        environment.insert(it.key(), it.value());
    // The tests look up versions with SaveHistory in this process and compare them with what the
    // child wrote, so both must work from the same XDG_DATA_HOME.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Linux's /dev/full accepts an open but fails each write with "No space left on device". With
    // the stream redirected there is nothing to read back, so run.out stays empty and such rows
    // expect no standard output.
    if (stdoutFull)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(KORVANE_CLI), arguments);
    ProgramRun run;
    if (!process.waitForStarted())
        return run;
    // The write only fills QProcess's buffer; the bytes go out while waitForFinished runs. Closing
    // the channel gives the child its end of file, without which a command reading "-" would wait
    // until the timeout. With empty input the end comes at once.
    process.write(input);
    process.closeWriteChannel();
    // The limit is 60 seconds. A crash also counts as finished, so the exit status is checked as
    // well: exitCode means something only after a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Works on its own copy of the list and replaces the placeholders wherever they stand inside an
// argument. A list without placeholders comes back as it was.
QStringList Expand(QStringList arguments, const SaveFolder &folder)
{
    for (QString &argument : arguments) {
        argument.replace(QStringLiteral("%save"), folder.Path());
        argument.replace(QStringLiteral("%bak"), folder.BackUp());
    }
    return arguments;
}

// Everything below root as it stands: each name, what a link points at, each
// file's content, and every modification time (never the access time).
QStringList TreeBelow(const QString &root)
{
    QStringList tree;
    // System entries are listed so that links whose target is gone show up as well. The iterator
    // does not follow links into folders, so a linked folder appears as one entry and its content
    // is listed just under its real name.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // QFileInfo reads the modification time through a link, so the line of a link carries the
        // time of its target.
        const QFileInfo info(it.next());
        QString line =
            QDir(root).relativeFilePath(info.filePath()) + u' '
            + QString::number(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
        // The link test has to come first, because isFile is also true for a link to a file.
        // Content is written as hex, so a newline or zero byte in a file cannot break the one line
        // per entry.
        if (info.isSymLink())
            line += QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isFile())
            line += u' ' + QString::fromLatin1(ReadWholeFile(info.filePath()).toHex());
        tree << line;
    }
    // The iterator promises no order. Sorting makes two snapshots of an unchanged tree compare
    // equal.
    tree.sort();
    return tree;
}

} // namespace

// QTest runs each private slot as a test and, where a slot of the same name ending in _data
// exists, calls the test once for each row of it. The tests judge the program from outside through
// Start, and use SaveFolder and SaveHistory in this process to see what it left on disk.
class TestCliProgram : public QObject {
    Q_OBJECT
private slots:
    // Each command line with the locale it runs under: its exit code, what
    // it prints where, and whether the save changed.
    void commandLines_data()
    {
        // The columns must stay in the order and with the types that the row lambda streams them,
        // since QTest matches values to columns by position. Expand fills in %save and %bak, while
        // commandLines itself fills in %short and %folder.
        QTest::addColumn<QStringList>("arguments"); // %save, %bak, %short (2 bytes), %folder
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("stdoutFull"); // standard output is /dev/full
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("stdoutHas"); // empty: nothing on standard output
        QTest::addColumn<QByteArray>("stderrHas"); // empty: nothing on standard error
        QTest::addColumn<bool>("written");

        const QString c = QStringLiteral("C");
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        const QByteArray none;
        // Used by imports that should get as far as the write itself, so that what differs between
        // those rows is the option or the target file.
        const QByteArray level42 = R"({"characters": [{"slot": 5, "level": 42}]})";
        auto row = [](const char *name, const QStringList &arguments, const QString &lang,
                      const QByteArray &input, bool full, int code, const QByteArray &out,
                      const QByteArray &err, bool written) {
            QTest::newRow(name) << arguments << lang << input << full << code << out << err << written;
        };

        // Done, and what a write says.
        row("show", {"show", "%save"}, c, none, false, 0, "主人公", none, false);
        row("export", {"export", "%save"}, c, none, false, 0, "\"characters\"", none, false);
        // The expected text stops before the name of the kept version, which is not known in
        // advance.
        row("set", {"set", "%save", "character", "5", "level=42"}, c, none, false, 0, none,
            "written: character 5: level. The file before is kept as ", true);
        row("set, Japanese", {"set", "%save", "character", "5", "level=42"}, ja, none, false, 0, none,
            "データを書き換えました。", true);
        row("set --quiet", {"set", "%save", "character", "5", "level=42", "--quiet"}, c, none, false, 0,
            none, none, true);
        // The argument "-" makes import read the document from standard input, which is where the
        // input column goes. The report names the changed field just as set does.
        row("import from standard input", {"import", "%save", "-"}, c,
            R"({"mecha": [{"slot": 2, "type": 7}]})", false, 0, none, "written: mecha 2: type.", true);
        row("import --quiet", {"import", "%save", "-", "--quiet"}, c, level42, false, 0, none, none,
            true);
        // Comparing a file with itself finds no difference, which is exit code 0 and silence.
        // Files that differ give 1, as diffOfTheBackUpFromOutside checks.
        row("diff that finds nothing", {"diff", "%save", "%save"}, c, none, false, 0, none, none, false);
        row("version", {"--version"}, c, none, false, 0, (Commands::VersionLine() + u'\n').toUtf8(),
            none, false);

        // --dry-run: what would change on standard output, nothing written.
        row("set --dry-run", {"set", "%save", "character", "5", "level=42", "--dry-run"}, c, none, false,
            0, "character     5  ５   level   16     42\nNothing was written (--dry-run).\n", none,
            false);
        row("import --dry-run", {"import", "%save", "-", "--dry-run"}, c, level42, false, 0,
            "Nothing was written (--dry-run).", none, false);
        // A dry run still checks the values: 29 is one above the highest mecha type, 28, so the
        // run ends with 2 just as a real write would.
        row("--dry-run of a value out of range", {"set", "%save", "mecha", "3", "type=29", "--dry-run"},
            c, none, false, 2, none, "is outside 0 to 28", false);

        // 2: usage, ranges, JSON.
        row("a value out of range", {"set", "%save", "mecha", "3", "durability=1000"}, c, none, false, 2,
            none,
            "korvane-cli: mecha slot 3, durability: 1000 is outside 0 to 999.\n"
            "korvane-cli: Nothing was written.\n",
            false);
        // The leading dash must not turn "-1" into an option. The message has to speak of a slot,
        // not of an unknown option.
        row("slot -1", {"set", "%save", "character", "-1", "level=5"}, c, none, false, 2, none,
            "korvane-cli: There is no slot '-1': use 0 to 31.\n", false);
        row("slot -1, Japanese", {"set", "%save", "character", "-1", "level=5"}, ja, none, false, 2,
            none, "korvane-cli: スロット '-1' はありません。0～31 を指定してください。\n", false);
        // The slots run from 0 to 31, so 32 is the first number past the end, as -1 is the first
        // before the start.
        row("slot 32", {"set", "%save", "mecha", "32", "type=1"}, c, none, false, 2, none,
            "There is no slot '32'", false);
        row("a negative value", {"set", "%save", "character", "0", "level=-1"}, c, none, false, 2, none,
            "level: -1 is outside 0 to 99.", false);
        row("unknown option of a command", {"set", "%save", "character", "0", "level=1", "--qiet"}, c,
            none, false, 2, none,
            "korvane-cli: Unknown option '--qiet'; the closest known one is '--quiet'.\n"
            "korvane-cli: See 'korvane-cli help set'.\n",
            false);
        // The text stops before the suggestion: nothing known is really close to this word, so the
        // row does not fix which option gets named.
        row("unknown option", {"--frobnicate"}, c, none, false, 2, none,
            "korvane-cli: Unknown option '--frobnicate'; the closest known one is ", false);
        row("unknown option of show", {"show", "%save", "--jsn"}, c, none, false, 2, none,
            "the closest known one is '--json'.", false);
        // The lone brace is column 1 and the input ends right after it, so the error is reported
        // at column 2.
        row("bad JSON", {"import", "%save", "-"}, c, "{", false, 2, none,
            "korvane-cli: standard input: line 1, column 2: this is not JSON", false);
        // Neither 42 nor 43 wins: a repeated key refuses the whole document, and the message gives
        // the path down to the key. The next row has the same mistake at the top level, where the
        // second array is empty and is still refused.
        row("a key twice", {"import", "%save", "-"}, c,
            R"({"characters": [{"slot": 5, "level": 42, "level": 43}]})", false, 2, none,
            "standard input: .characters[0].level: the key is given twice in one object.", false);
        row("two characters arrays", {"import", "%save", "-"}, c,
            R"({"characters": [{"slot": 5, "level": 42}], "characters": []})", false, 2, none,
            ".characters: the key is given twice", false);
        // Nesting: 64 levels of objects and arrays are read, 65 refused.
        QByteArray deepest;
        // Builds the path to the innermost array of deep65. The first of its 64 arrays stands at
        // .characters itself and each further one adds "[0]", so the last has 63 of them.
        for (int level = 0; level < 63; ++level)
            deepest += "[0]";
        // The outer object is one level, so 63 arrays make 64 levels and 64 arrays make 65. The
        // 64-level document passes the depth check and fails later, because an array stands where
        // a character object belongs; both end with 2, and the message alone tells them apart.
        const QByteArray deep64 = R"({"characters": )" + QByteArray(63, '[') + QByteArray(63, ']') + "}";
        const QByteArray deep65 = R"({"characters": )" + QByteArray(64, '[') + QByteArray(64, ']') + "}";
        row("64 levels are read", {"import", "%save", "-"}, c, deep64, false, 2, none,
            "standard input: .characters[0]: expected an object with a slot number.", false);
        row("65 levels are refused", {"import", "%save", "-"}, c, deep65, false, 2, none,
            "korvane-cli: standard input: .characters" + deepest
                + ": the document nests deeper than 64 levels of objects and arrays.\n"
                  "korvane-cli: Nothing was written.\n",
            false);
        row("65 levels are refused, Japanese", {"import", "%save", "-"}, ja, deep65, false, 2, none,
            ".characters" + deepest + ": 文書のオブジェクトと配列の入れ子が 64 段より深くなっています。",
            false);
        // Two MiB of blanks, twice the limit of 1024 KiB. The message has to be about the size,
        // not about blanks being no JSON.
        row("oversized JSON", {"import", "%save", "-"}, c, QByteArray(2 * 1024 * 1024, ' '), false, 2,
            none, "standard input: the document is larger than 1024 KiB", false);
        // /dev/zero has no end, so the reading must stop at the limit. A reader that waited for
        // the end of the file would run into the timeout in Start.
        row("import /dev/zero", {"import", "%save", "/dev/zero"}, c, none, false, 2, none,
            "/dev/zero: the document is larger than 1024 KiB", false);

        // 3: files that cannot be read or written, writes refused.
        row("a file that is not there", {"show", "/nonexistent/save1.fts"}, c, none, false, 3, none,
            "korvane-cli: /nonexistent/save1.fts cannot be read: No such file or directory\n", false);
        row("a file that is not there, Japanese", {"show", "/nonexistent/save1.fts"}, ja, none, false, 3,
            none, "korvane-cli: ﾌｧｲﾙ /nonexistent/save1.fts は開けません\n", false);
        row("a folder", {"export", "%folder"}, c, none, false, 3, none, "cannot be read: Is a directory",
            false);
        // The short file holds the 2 bytes "ab", while the level of character slot 0 needs a file
        // of at least 32 bytes. Without --force that is a refusal with code 3; the next row grows
        // the file from 2 to 32 bytes.
        row("set of a short file", {"set", "%short", "character", "0", "level=5"}, c, none, false, 3,
            none, "is 2 bytes, too short to hold the fields this would write (32 bytes)", false);
        row("set --force of a short file", {"set", "%short", "character", "0", "level=5", "--force"}, c,
            none, false, 0, none, "It grew from 2 to 32 bytes.", true);
        row("import of a short file", {"import", "%short", "-"}, c, level42, false, 3, none,
            "too short to hold the fields", false);
        row("set of no regular file", {"set", "/dev/null", "character", "0", "level=5"}, c, none, false,
            3, none, "korvane-cli: /dev/null is not a regular file: nothing was written.", false);
        // Reading is more lenient than writing: show and diff accept a file that is too short,
        // warn on standard error and still exit with 0.
        row("show of a short file warns", {"show", "%short"}, c, none, false, 0, "2 bytes",
            "korvane-cli: Warning: ", false);
        row("diff of short files warns", {"diff", "%short", "%short"}, c, none, false, 0, none,
            "shorter than a save that holds every field", false);

        // Standard output that cannot be written.
        row("export to /dev/full", {"export", "%save"}, c, none, true, 3, none,
            "korvane-cli: Standard output could not be written: No space left on device\n", false);
        // The expected text ends before the system's reason, so the wording of that reason is left
        // open here.
        row("show to /dev/full, Japanese", {"show", "%save"}, ja, none, true, 3, none,
            "korvane-cli: 標準出力に書き込めません: ", false);
        row("help to /dev/full", {"--help"}, c, none, true, 3, none, "Standard output could not be",
            false);
        row("--dry-run to /dev/full", {"set", "%save", "mecha", "0", "type=3", "--dry-run"}, c, none,
            true, 3, none, "Standard output could not be written", false);

        // Help.
        row("help", {"--help"}, c, none, false, 0, "Exit status:", none, false);
        row("help command", {"help"}, c, none, false, 0, "  3  a file could not be read or written",
            none, false);
        row("help of set", {"help", "set"}, c, none, false, 0,
            "Example:\n  korvane-cli set save1.fts mecha 12 type=5 durability=999\n", none, false);
        row("--help of restore", {"restore", "--help"}, c, none, false, 0, "  --force ", none, false);
        row("show, Japanese", {"show", "%save"}, ja, none, false, 0,
            "スロット  タブ    Ｌｅｖｅｌ  Ｅｘｐ  指揮力", none, false);
        // Asking for help on a name that is no command is a usage error with code 2, not the top
        // help with code 0.
        row("help of no command", {"help", "open"}, c, none, false, 2, none,
            "korvane-cli: Unknown command 'open'.", false);
    }

    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(QByteArray, input);
        QFETCH(bool, stdoutFull);
        QFETCH(int, code);
        QFETCH(QByteArray, stdoutHas);
        QFETCH(QByteArray, stderrHas);
        QFETCH(bool, written);
        // The system's reason is Windows' own text there, and /dev/null is Linux's.
        if (stderrHas.endsWith(": No such file or directory\n")
            || stderrHas.endsWith(": Is a directory"))
            SKIP_ON_WINDOWS("the system's reason is Linux's text");
        // Looks for an argument that is exactly /dev/null, not one that merely contains it.
        if (arguments.contains(QStringLiteral("/dev/null")))
            SKIP_ON_WINDOWS("/dev/null is Linux's");
#ifdef Q_OS_WIN
        // A full disk is told in Windows' words ("Disk full."): the line up
        // to the reason is still checked.
        if (stderrHas.endsWith(": No space left on device\n"))
            stderrHas.chop(qsizetype(sizeof("No space left on device\n") - 1));
        // Paths are shown with "\" there; the file layer's Japanese texts
        // name them in full, on the current drive.
        stderrHas.replace('/', '\\');
        // Must run after the slashes were turned, since it looks for the backslash behind the
        // word. On drive C:, a path shown as "\nonexistent" becomes "C:\nonexistent"; the first
        // two characters of the current path are the drive.
        stderrHas.replace("ﾌｧｲﾙ \\", "ﾌｧｲﾙ " + QDir::currentPath().left(2).toUtf8() + '\\');
#endif
        SaveFolder folder;
        // The short file lies beside the save and is made for each row, also where no argument
        // names it, because the check for changes below reads it each time.
        const QString shortFile = folder.File(QStringLiteral("n.txt"));
        QVERIFY(WriteWholeFile(shortFile, "ab"));
        // Taken before the program runs. The save is later compared byte for byte with this copy.
        const QByteArray before = folder.Bytes();
        // %folder becomes the folder that holds the save, which gives the row "a folder" something
        // that exists and cannot be read as a file.
        for (QString &argument : arguments) {
            argument.replace(QStringLiteral("%short"), shortFile);
            argument.replace(QStringLiteral("%folder"), QFileInfo(folder.Path()).absolutePath());
        }
        const ProgramRun run = Start(Expand(arguments, folder), {{"LANG", lang}}, input, stdoutFull);
        QCOMPARE(run.code, code);
        // An empty expectation is strict: the stream must hold nothing. Otherwise the expected
        // bytes just have to occur somewhere in it. The same goes for standard error below.
        if (stdoutHas.isEmpty())
            QCOMPARE(run.out, QByteArray());
        else
            QVERIFY2(run.out.contains(stdoutHas), run.out.constData());
        if (stderrHas.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(run.err.contains(stderrHas), run.err.constData());
        // Each message line must carry the program's name, also the second line of a two-line
        // message. The split leaves an empty piece after the last newline, hence the allowance for
        // empty lines.
        for (const QByteArray &line : run.err.split('\n'))
            QVERIFY2(line.isEmpty() || line.startsWith("korvane-cli: "), line.constData());

        // A row may aim at the save or at the short file, so a change to either one counts as
        // written.
        const bool changed = folder.Bytes() != before || ReadWholeFile(shortFile) != "ab";
        QCOMPARE(changed, written);
        // The .BAK has to appear exactly when something was written. A refused write or a dry run
        // that left one would fail here even with the file itself unchanged. The back-up of n.txt
        // is n.BAK.
        QCOMPARE(QFile::exists(folder.BackUp()) || QFile::exists(folder.File("n.BAK")), written);
    }

    // Each command's help, and the top help, wrapped to the terminal's width
    // (COLUMNS, standard output being no terminal here), the example whole.
    void helpIsWrappedToTheWidth_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("lang"); // Japanese breaks between any two wide characters
        // The empty name stands for the top help and is shown as "top" in row names. Nine entries
        // with three widths each, plus one Japanese row each, make 36 rows.
        for (const char *command :
             {"", "show", "set", "export", "import", "diff", "history", "restore", "help"}) {
            // The 120 rows of the top help and of import also demand a line wider than 72 cells,
            // so wrapping at a fixed 72 would pass the other rows and fail there.
            for (const int columns : {40, 72, 120})
                QTest::addRow("%s %d", *command ? command : "top", columns)
                    << command << columns << QStringLiteral("C");
            QTest::addRow("%s 40, Japanese", *command ? command : "top")
                << command << 40 << QStringLiteral("ja_JP.UTF-8");
        }
    }

    void helpIsWrappedToTheWidth()
    {
        QFETCH(QString, command);
        QFETCH(int, columns);
        QFETCH(QString, lang);
        QStringList arguments{QStringLiteral("help")};
        if (!command.isEmpty())
            arguments << command;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("COLUMNS"), QString::number(columns));
        // These variables outrank LANG, so one left over from the developer's environment would
        // override the row's language. LANG needs no removal because it is overwritten next.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), lang);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KORVANE_CLI), arguments);
        // Also returns false when the program could not be started, so no separate check for the
        // start is needed.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        int examples = 0;
        int widest = 0;
        for (const QByteArray &line : lines) {
            // The example may be longer than the terminal is wide, as it must stay in one piece to
            // be copied. It is counted and left out of the width measurement.
            if (line.startsWith("  korvane-cli ")) {
                ++examples;
                continue;
            }
            // The line is decoded before it is measured: a Japanese character takes three bytes in
            // UTF-8 but two cells on screen, so counting bytes would report lines as too wide.
            widest = std::max(widest, DisplayWidth(QString::fromUtf8(line)));
        }
        QVERIFY2(widest <= columns, qPrintable(QStringLiteral("a line of %1 cells").arg(widest)));
        // The wide terminal gets longer lines than the narrow one.
        if (columns == 120 && (command.isEmpty() || command == u"import"))
            QVERIFY(widest > 72);
        // The top help has no example line; the help of a single command has exactly one. A
        // wrapped example would still count as one here, but its remainder would be measured like
        // other text.
        QCOMPARE(examples, command.isEmpty() ? 0 : 1);
    }

    // A .BAK that cannot be replaced (a folder stands at its name) while the
    // version is kept: the write goes on and its report says so, in the
    // locale's language.
    void aBackUpThatCannotBeReplaced_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("stderrHas");
        // Both expected texts end just before the version's name, which changes from run to run.
        QTest::newRow("C") << "C"
                           << QByteArray(" written: character 5: level. The .BAK could not be updated; "
                                         "the file before is kept as version ");
        QTest::newRow("Japanese")
            << "ja_JP.UTF-8"
            << QByteArray("save1.fts: データを書き換えました。（.BAK は更新できませんでした。"
                          "以前の版は残しました）変更: character 5: level。以前の版: ");
    }

    void aBackUpThatCannotBeReplaced()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, stderrHas);
        SaveFolder folder;
        const QByteArray before = folder.Bytes();
        // mkpath makes a folder under the .BAK's own name, with another one inside. Not being
        // empty, it can neither be overwritten by renaming a file onto it nor be removed by a
        // plain rmdir.
        QVERIFY(QDir().mkpath(folder.BackUp() + QStringLiteral("/inside")));
        const ProgramRun run =
            Start(Expand({"set", "%save", "character", "5", "level=42"}, folder), {{"LANG", lang}});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.contains(stderrHas), run.err.constData());
        // One newline means one message: the trouble with the .BAK is part of the write's report,
        // not a warning of its own.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(folder.Bytes() != before);
        QCOMPARE(folder.Versions().size(), 1);
        // With the .BAK out of reach, the kept version is the remaining copy of the old content,
        // so it is compared byte for byte with the save before the write.
        QCOMPARE(SaveHistory(folder.Path()).Read(folder.Versions().first().name),
                 std::optional<QByteArray>(before));
    }

    // A version changed on disk after a write, by one byte (also with its
    // modification time put back), is found damaged by a later process:
    // history marks it (text and --json) and restore refuses it without
    // --force, and puts it back with it.
    void aDamagedVersionIsFoundByAnotherProcess_data()
    {
        QTest::addColumn<bool>("timePutBack");
        QTest::newRow("changed in place") << false;
        QTest::newRow("changed, its time put back") << true;
    }
    void aDamagedVersionIsFoundByAnotherProcess()
    {
        QFETCH(bool, timePutBack);
        SaveFolder folder;
        const QByteArray original = folder.Bytes();
        QCOMPARE(Start(Expand({"set", "%save", "character", "5", "level=42", "--quiet"}, folder)).code,
                 0);
        const QByteArray written = folder.Bytes();
        // The baseline: an untouched version is not reported as damaged, so the mark found later
        // must come from the changed byte.
        const ProgramRun sound = Start(Expand({"history", "%save"}, folder));
        QCOMPARE(sound.code, 0);
        QVERIFY2(!sound.out.contains("DAMAGED"), sound.out.constData());

        const SaveVersion version = folder.Versions().first();
        // Read before the file is touched, because the second row puts exactly this time back.
        const QDateTime modified = QFileInfo(version.path).fileTime(QFileDevice::FileModificationTime);
        QByteArray changed = original;
        // Flipping one bit guarantees a different byte, whatever stood there, and keeps the size.
        // With the time put back as well, neither size nor time gives the change away; only the
        // content does.
        changed[100] = char(changed.at(100) ^ 0x40);
        {
            // ReadWrite opens the file in place without cutting it, so the single byte at offset
            // 100 is all that changes. The block closes the file before its time is read again.
            QFile file(version.path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(100));
            QCOMPARE(file.write(changed.constData() + 100, 1), qint64(1));
            if (timePutBack) {
                // The byte is still in QFile's buffer. Without the flush it would be written on
                // closing, after setFileTime, and the file would get a new modification time
                // again.
                QVERIFY(file.flush());
                QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            }
        }
        // Makes sure that each row tests what its name says: the time differs after the plain
        // change and is equal after being put back.
        QCOMPARE(QFileInfo(version.path).fileTime(QFileDevice::FileModificationTime) == modified,
                 timePutBack);

        // Listing a damaged version is not a failure of history itself, so the code stays 0 and
        // the mark stands in the output.
        const ProgramRun listed = Start(Expand({"history", "%save"}, folder));
        QCOMPARE(listed.code, 0);
        QVERIFY2(listed.out.contains("DAMAGED: content no longer matches its record"),
                 listed.out.constData());
        const ProgramRun json = Start(Expand({"history", "%save", "--json"}, folder));
        QCOMPARE(json.code, 0);
        QCOMPARE(FirstListedVersion(json.out).value("damaged"), QJsonValue(true));

        const ProgramRun refused = Start(Expand({"restore", "%save"}, folder));
        QCOMPARE(refused.code, 3);
        QVERIFY2(refused.err.contains("is damaged: its content no longer matches its record."),
                 refused.err.constData());
        // The refused restore must leave the save as the set command wrote it, at level 42.
        QCOMPARE(folder.Bytes(), written);

        QCOMPARE(Start(Expand({"restore", "%save", "--force", "--quiet"}, folder)).code, 0);
        // With --force the version comes back as it now is on disk, flipped bit included. The
        // comparison is therefore with changed, not with original.
        QCOMPARE(folder.Bytes(), changed);
    }

    // Reading commands change nothing on disk, also where a history folder
    // kept under the old key (the path as written) waits to be taken over:
    // names, contents and modification times stay; the first write takes it.
    void readingCommandsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::newRow("history") << QStringList{"history", "%link"} << 0;
        QTest::newRow("history --json") << QStringList{"history", "%link", "--json"} << 0;
        QTest::newRow("set --dry-run")
            << QStringList{"set", "%link", "character", "5", "level=42", "--dry-run"} << 0;
        // Until a write takes the old folder over, no version is seen here.
        QTest::newRow("restore --dry-run") << QStringList{"restore", "%link", "--dry-run"} << 2;
        QTest::newRow("show") << QStringList{"show", "%link"} << 0;
        QTest::newRow("export") << QStringList{"export", "%link"} << 0;
        // The linked save was set to level 7 for character 1 while %save is still the plain
        // fixture, so the two differ and diff exits with 1.
        QTest::newRow("diff") << QStringList{"diff", "%link", "%save"} << 1;
        QTest::newRow("completion of a version")
            << QStringList{"--complete", "--", "restore", "%link"} << 0;
    }
    void readingCommandsChangeNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        SKIP_ON_WINDOWS("a folder link is made by Linux's symlink here");
        SaveFolder folder;
        const QString root = QFileInfo(folder.Path()).absolutePath();
        QVERIFY(QDir().mkpath(folder.File(QStringLiteral("a"))));
        const QString save = folder.File(QStringLiteral("a/save1.fts"));
        QVERIFY(WriteWholeFile(save, folder.Bytes()));
        // This write creates the history folder under the key that belongs to the path as it is
        // now, with a as a real folder.
        QCOMPARE(Start({"set", save, "character", "1", "level=7", "--quiet"}).code, 0);
        const QString oldFolder = SaveHistory(save).Folder();
        // The save's folder is now reached through a link: its key is another.
        QVERIFY(QDir().rename(folder.File(QStringLiteral("a")), folder.File(QStringLiteral("b"))));
        // The path in save reads the same as before but now leads through the link a to
        // b/save1.fts. The next check confirms that this really gives another history folder;
        // without it the test would have nothing to take over.
        QVERIFY(QFile::link(folder.File(QStringLiteral("b")), folder.File(QStringLiteral("a"))));
        QVERIFY(SaveHistory(save).Folder() != oldFolder);

        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%link"), save);
        const QStringList before = TreeBelow(root);
        // Proves that the old history folder lies below root and so is part of the snapshot. If it
        // lay elsewhere, the comparison after the run could pass without having looked at it.
        QVERIFY(before.join(u'\n').contains(QDir(root).relativeFilePath(oldFolder)));
        const ProgramRun run = Start(Expand(arguments, folder));
        QVERIFY2(run.code == code, run.err.constData());
        QCOMPARE(TreeBelow(root), before);

        QCOMPARE(Start({"set", save, "character", "1", "level=8", "--quiet"}).code, 0);
        QVERIFY(!QFileInfo::exists(oldFolder));
        // One version was kept by the write of level 7 under the old key and one by the write of
        // level 8. Finding both shows that the old folder's content was taken over and not
        // dropped.
        QCOMPARE(SaveHistory(save).Versions().size(), 2);
    }

    // diff exits 1 for files that differ, and --json is one document alone.
    void diffOfTheBackUpFromOutside()
    {
        SaveFolder folder;
        QCOMPARE(Start(Expand({"set", "%save", "character", "0", "level=99"}, folder)).code, 0);
        // The back-up is the first file and the save the second, so "b" in the document is the
        // value in the save, 99. One write of one field must give exactly one entry.
        const ProgramRun run = Start(Expand({"diff", "%bak", "%save", "--json"}, folder));
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QByteArray());
        QJsonParseError error;
        // fromJson reports an error for anything but blanks behind the document, so NoError also
        // shows that no message was mixed into standard output.
        const QJsonObject document = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.value("fields").toArray().size(), 1);
        QCOMPARE(document.value("fields").toArray().at(0).toObject().value("b"), QJsonValue(99));
    }

    // The tool's own messages follow the locale; the save image's texts are
    // Japanese in every locale.
    void messageLanguage_data()
    {
        QTest::addColumn<QStringList>("locale"); // NAME=value ...
        QTest::addColumn<bool>("japanese");
        QTest::newRow("LANG=C") << QStringList{"LANG=C"} << false;
        QTest::newRow("no locale at all") << QStringList() << false;
        QTest::newRow("LANG=en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"} << false;
        QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{"LANG=ja_JP.UTF-8"} << true;
        QTest::newRow("LC_ALL over LANG") << QStringList{"LANG=C", "LC_ALL=ja_JP.UTF-8"} << true;
        QTest::newRow("LC_MESSAGES over LANG")
            << QStringList{"LANG=C", "LC_MESSAGES=ja_JP.UTF-8"} << true;
        QTest::newRow("LC_ALL=C over LANG") << QStringList{"LANG=ja_JP.UTF-8", "LC_ALL=C"} << false;
    }

    void messageLanguage()
    {
        QFETCH(QStringList, locale);
        QFETCH(bool, japanese);
        // Windows has its own locale setting; Wine sets it from LANG alone.
        if (locale.join(u' ').contains(QLatin1String("LC_")))
            SKIP_ON_WINDOWS("LC_ALL and LC_MESSAGES are Linux's");
        QMap<QString, QString> variables;
        // Cuts at the first equals sign: "LANG=ja_JP.UTF-8" gives the name LANG and the value
        // ja_JP.UTF-8. A further equals sign would stay in the value.
        for (const QString &setting : std::as_const(locale))
            variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));

        // A usage error comes from the tool's own texts and the missing file below from the file
        // layer's. Testing both shows that the two sets of texts follow the same locale.
        const ProgramRun usage = Start({QStringLiteral("open")}, variables);
        QCOMPARE(usage.code, 2);
        QCOMPARE(usage.out, QByteArray());
        const QByteArray expected =
            japanese ? QByteArray("korvane-cli: コマンド 'open' はありません。\n"
                                  "korvane-cli: 'korvane-cli --help' を参照してください。\n")
                     : QByteArray("korvane-cli: Unknown command 'open'.\n"
                                  "korvane-cli: See 'korvane-cli --help'.\n");
        QCOMPARE(usage.err, expected);

        const ProgramRun missing =
            Start({QStringLiteral("show"), QStringLiteral("/nonexistent.fts")}, variables);
        // The file layer's texts: the program's Japanese ones, or English with
        // the system's reason.
        QCOMPARE(missing.code, 3);
        // The system's reason in the same words on both systems.
#ifdef Q_OS_WIN
        // The path is shown with "\" there, in full in the file layer's texts.
        QCOMPARE(missing.err, japanese
                                  ? "korvane-cli: ﾌｧｲﾙ " + QDir::currentPath().left(2).toUtf8()
                                        + "\\nonexistent.fts は開けません\n"
                                  : QByteArray("korvane-cli: \\nonexistent.fts cannot be read: No such "
                                               "file or directory\n"));
        return;
#endif
        QCOMPARE(missing.err,
                 japanese ? QByteArray("korvane-cli: ﾌｧｲﾙ /nonexistent.fts は開けません\n")
                          : QByteArray("korvane-cli: /nonexistent.fts cannot be read: No such file or "
                                       "directory\n"));
    }

    // The sample save the build leaves beside the program is shown.
    void showsTheSampleSave()
    {
        const QString sample =
            QFileInfo(QStringLiteral(KORVANE_CLI)).absolutePath() + QStringLiteral("/save1.fts");
        if (!QFile::exists(sample))
            QSKIP("no sample save in this build");
        // Runs with Start's default, LANG=C, so the line with the size is expected in English.
        const ProgramRun run = Start({QStringLiteral("show"), sample});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.startsWith((ShownPath(sample) + QStringLiteral(": 28672 bytes\n")).toUtf8()));
        // The 33 is one header line and the 32 slots from 0 to 31. With a blank line and a title
        // each table takes 35 lines, so two tables and the size line make 71.
        QCOMPARE(run.out.count('\n'),
                 1 + 2 * (1 + 1 + 33)); // size; per table a blank, a title, header and slots
    }
};

// Runs the slots under a QCoreApplication, so the test needs no display. The class has Q_OBJECT
// inside a source file, which is why the generated .moc is included at the end.
QTEST_GUILESS_MAIN(TestCliProgram)
#include "CliProgramTest.moc"
