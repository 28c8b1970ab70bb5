// The real korvane started from a terminal or a script: --help and
// --version print into a pipe as UTF-8 and end with 0, with or without a
// display; without a display a start says so in one line and ends with 1,
// while a platform named in QT_QPA_PLATFORM is left to Qt.
#include "SkipOnWindows.h"
#include "app/CommandLine.h"
#include "platform/ProgramVersion.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// unset: the variables taken away; set: the variables given, over the
// suite's own environment.
ProgramRun Start(const QStringList &arguments, const QStringList &unset,
                 const QMap<QString, QString> &set)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : unset)
        environment.remove(name);
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANE), arguments);
    ProgramRun run;
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return run;
    // 128: ended by a signal, as Qt's abort ends it.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

const QStringList kNoDisplay{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                             QStringLiteral("QT_QPA_PLATFORM")};
const QStringList kLocale{QStringLiteral("LANG"), QStringLiteral("LANGUAGE"), QStringLiteral("LC_ALL"),
                          QStringLiteral("LC_MESSAGES")};

const QByteArray kEnglishLine = "korvane: no display to open the window on (DISPLAY or WAYLAND_DISPLAY "
                                "is not set or cannot be reached); korvane-cli works without one.\n";

} // namespace

class TestProgramText : public QObject {
    Q_OBJECT
private slots:
    // The suite's own locale on both systems: the same text the program's
    // code gives here, byte for byte, LF kept.
    void helpAndVersionReachAPipe_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringLiteral("--help") << CommandLine::HelpText();
        QTest::newRow("-h") << QStringLiteral("-h") << CommandLine::HelpText();
        QTest::newRow("--version") << QStringLiteral("--version") << CommandLine::VersionText();
    }
    void helpAndVersionReachAPipe()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        const ProgramRun run = Start({option}, {}, {});
        QCOMPARE(run.code, 0);
        QCOMPARE(QString::fromUtf8(run.out), expected);
        QCOMPARE(run.err, QByteArray());
    }

    void withoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray japanese =
            QStringLiteral("korvane: ウィンドウを開くディスプレイがありません（DISPLAY も "
                           "WAYLAND_DISPLAY も設定されていないか、つながりません）。"
                           "korvane-cli はディスプレイなしで使えます。\n")
                .toUtf8();
        QTest::newRow("none set") << QStringList{} << QString() << "C" << 1 << QByteArray()
                                  << kEnglishLine;
        QTest::newRow("none set, a file named") << QStringList{"save1.fts"} << QString() << "en_US.UTF-8"
                                                << 1 << QByteArray() << kEnglishLine;
        QTest::newRow("none set, Japanese")
            << QStringList{} << QString() << "ja_JP.UTF-8" << 1 << QByteArray() << japanese;
        QTest::newRow("a display nobody runs")
            << QStringList{} << QStringLiteral(":97") << "C" << 1 << QByteArray() << kEnglishLine;
        QTest::newRow("a display nobody runs, Japanese")
            << QStringList{} << QStringLiteral(":97") << "ja_JP.UTF-8" << 1 << QByteArray() << japanese;
        QTest::newRow("--version needs none")
            << QStringList{"--version"} << QString() << "C" << 0
            << QByteArray("korvane " KORVANE_VERSION "\n") << QByteArray();
        QTest::newRow("--help needs none")
            << QStringList{"--help"} << QStringLiteral(":97") << "ja_JP.UTF-8" << 0
            << QStringLiteral("使い方: korvane [ファイル]\n").toUtf8() << QByteArray();
    }
    void withoutADisplay()
    {
        SKIP_ON_WINDOWS("Windows always has the desktop the program was started on");
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(QString, language);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        if (display == QStringLiteral(":97"))
            QVERIFY2(!QFile::exists(QStringLiteral("/tmp/.X11-unix/X97")),
                     "an X server runs as :97 here");
        QMap<QString, QString> set{{QStringLiteral("LANG"), language}};
        if (!display.isEmpty())
            set.insert(QStringLiteral("DISPLAY"), display);
        const ProgramRun run = Start(arguments, kNoDisplay + kLocale, set);
        QCOMPARE(run.code, code);
        // The help's first line shows its language; the rest is its own test's.
        QVERIFY2(run.out.startsWith(out), run.out.constData());
        QCOMPARE(run.err, err);
    }

    // QT_QPA_PLATFORM set: Qt, not the program, decides; the program's line
    // never shows (the suites run on the offscreen platform this way).
    void aNamedPlatformIsLeftToQt()
    {
        SKIP_ON_WINDOWS("Windows always has the desktop the program was started on");
        const ProgramRun run = Start({}, kNoDisplay + kLocale,
                                     {{QStringLiteral("LANG"), QStringLiteral("C")},
                                      {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nonesuch")}});
        QCOMPARE(run.code, 128); // Qt's abort, as before
        QVERIFY2(run.err.contains("no Qt platform plugin could be initialized"), run.err.constData());
        QVERIFY(!run.err.contains("no display to open the window on"));
    }
};

QTEST_GUILESS_MAIN(TestProgramText)
#include "ProgramTextTest.moc"
