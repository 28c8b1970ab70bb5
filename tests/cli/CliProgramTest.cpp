// The real korvane-cli, started as a script would start it: exit codes, the
// result alone on standard output, every message on standard error, and
// the messages' language from the locale.
#include "CliTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace CliFixture;

namespace {

struct ProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The locale variables are set only as given; the history folder is the
// test's own.
ProgramRun Start(const QStringList &arguments, const QMap<QString, QString> &locale = {{"LANG", "C"}},
                 const QByteArray &input = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    for (auto it = locale.cbegin(); it != locale.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANE_CLI), arguments);
    ProgramRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
#ifdef Q_OS_WIN
    // The same text; Windows' C run-time ends lines with CR LF.
    run.out.replace("\r\n", "\n");
    run.err.replace("\r\n", "\n");
#endif
    return run;
}

QStringList Expand(QStringList arguments, const SaveFolder &folder)
{
    for (QString &argument : arguments) {
        argument.replace(QStringLiteral("%save"), folder.Path());
        argument.replace(QStringLiteral("%bak"), folder.Backup());
    }
    return arguments;
}

} // namespace

class TestCliProgram : public QObject {
    Q_OBJECT
private slots:
    void exitCodesAndStreams_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("stdoutHas"); // empty: nothing on standard output
        QTest::addColumn<QByteArray>("stderrHas"); // empty: nothing on standard error

        QTest::newRow("show") << QStringList{"show", "%save"} << QByteArray() << 0
                              << QByteArray("主人公") << QByteArray();
        QTest::newRow("export") << QStringList{"export", "%save"} << QByteArray() << 0
                                << QByteArray("\"characters\"") << QByteArray();
        QTest::newRow("set") << QStringList{"set", "%save", "character", "5", "level=42"} << QByteArray()
                             << 0 << QByteArray() << QByteArray();
        QTest::newRow("import from standard input")
            << QStringList{"import", "%save", "-"}
            << QByteArray(R"({"mecha": [{"slot": 2, "type": 7}]})") << 0 << QByteArray() << QByteArray();
        QTest::newRow("a value out of range")
            << QStringList{"set", "%save", "mecha", "3", "durability=1000"} << QByteArray() << 1
            << QByteArray()
            << QByteArray("mecha slot 3, durability: 1000 is outside 0 to 999.\nNothing was written.\n");
        QTest::newRow("bad JSON") << QStringList{"import", "%save", "-"} << QByteArray("{") << 1
                                  << QByteArray()
                                  << QByteArray("standard input: line 1, column 2: this is not JSON");
        QTest::newRow("diff that finds nothing") << QStringList{"diff", "%save", "%save"} << QByteArray()
                                                 << 0 << QByteArray() << QByteArray();
        QTest::newRow("a file that is not there")
            << QStringList{"show", "/nonexistent/save1.fts"} << QByteArray() << 2 << QByteArray()
            << QByteArray("ﾌｧｲﾙ /nonexistent/save1.fts は開けません\n");
        QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0 << QByteArray("Exit status:")
                              << QByteArray();
        QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0
                                 << (CliVersionLine() + u'\n').toUtf8() << QByteArray();
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << QByteArray() << 1
                                        << QByteArray() << QByteArray("Unknown option 'frobnicate'.");
    }

    void exitCodesAndStreams()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QByteArray, stdoutHas);
        QFETCH(QByteArray, stderrHas);
        SaveFolder folder;
        const ProgramRun run = Start(Expand(arguments, folder), {{"LANG", "C"}}, input);
        QCOMPARE(run.code, code);
        if (stdoutHas.isEmpty())
            QCOMPARE(run.out, QByteArray());
        else
            QVERIFY2(run.out.contains(stdoutHas), run.out.constData());
        if (stderrHas.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(run.err.contains(stderrHas), run.err.constData());
    }

    // diff exits 1 for files that differ, and --json is one document alone.
    void diffOfTheBackupFromOutside()
    {
        SaveFolder folder;
        QCOMPARE(Start(Expand({"set", "%save", "character", "0", "level=99"}, folder)).code, 0);
        const ProgramRun run = Start(Expand({"diff", "%bak", "%save", "--json"}, folder));
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QByteArray());
        QJsonParseError error;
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
#ifdef Q_OS_WIN
        // Windows has its own locale setting; Wine sets it from LANG alone.
        if (locale.join(u' ').contains(QLatin1String("LC_")))
            QSKIP("LC_ALL and LC_MESSAGES are Linux's");
#endif
        QMap<QString, QString> variables;
        for (const QString &setting : std::as_const(locale))
            variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));

        const ProgramRun usage = Start({QStringLiteral("open")}, variables);
        QCOMPARE(usage.code, 1);
        QCOMPARE(usage.out, QByteArray());
        const QByteArray expected =
            japanese ? QByteArray(
                "コマンド 'open' はありません。\n'korvane-cli --help' を参照してください。\n")
                     : QByteArray("Unknown command 'open'.\nSee 'korvane-cli --help'.\n");
        QCOMPARE(usage.err, expected);

        const ProgramRun missing =
            Start({QStringLiteral("show"), QStringLiteral("/nonexistent.fts")}, variables);
        QCOMPARE(missing.code, 2);
        QCOMPARE(missing.err, QByteArray("ﾌｧｲﾙ /nonexistent.fts は開けません\n"));
    }

    // The sample save the build leaves beside the program is shown.
    void showsTheSampleSave()
    {
        const QString sample =
            QFileInfo(QStringLiteral(KORVANE_CLI)).absolutePath() + QStringLiteral("/save1.fts");
        if (!QFile::exists(sample))
            QSKIP("no sample save in this build");
        const ProgramRun run = Start({QStringLiteral("show"), sample});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.startsWith((sample + QStringLiteral(": 28672 bytes\n")).toUtf8()));
        QCOMPARE(run.out.count('\n'),
                 1 + 2 * (1 + 1 + 33)); // size; per table a blank, a title, header and slots
    }
};

QTEST_GUILESS_MAIN(TestCliProgram)
#include "CliProgramTest.moc"
