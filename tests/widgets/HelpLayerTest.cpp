// The help layer: help file and context to the test seam, the help file read
// into the program's own window with its facts, and the built-in copy with an
// apology when the help file cannot be read. The desktop is never asked.
#include "widgets/HelpLayer.h"
#include "widgets/HelpWindow.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Asks HelpLayer for help contexts and looks at the outcome in HelpWindow::Current() or, with the
// hook installed, in the recorded requests. Before each test init writes a built-in guide,
// registers the facts and diverts file URLs to this object; cleanup takes away the diversion, the
// hook and the window. Help file, guide and facts are set through static calls and outlast a
// single request, so a test sets its help file before it calls HelpContext. The desktop counts as
// unasked while opened_ is empty.
class TestHelpLayer : public QObject {
    Q_OBJECT
public slots:
    // Qt calls this by its name, given as a string in init, so it has to stay a slot that takes
    // one QUrl; renaming it here alone would still compile.
    void OpenedByDesktop(const QUrl &url) { opened_.append(url); }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        builtIn_ = write(QStringLiteral("builtin.HLP"), "KORVANE HELP 1\n@1\n組み込みの説明 {folder}\n");
        HelpLayer::SetBuiltInGuide(builtIn_);
        // The callback reads folder_ when it is called, not now, so a test can set the folder
        // after init has run.
        HelpLayer::SetFacts([this] {
            return QMap<QString, QString>{{QStringLiteral("folder"), folder_}};
        });
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenedByDesktop");
    }
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        HelpLayer::Hook::Remove();
        // The next test must start without a window. After the hook test Current() is null, and
        // deleting null does nothing.
        delete HelpWindow::Current();
        opened_.clear();
    }

    void hookRecordsFileAndContext()
    {
        HelpLayer::Hook::Install();
        // No such file is written: with the hook installed the request is only recorded, and no
        // window opens.
        HelpLayer::SetHelpFile(QStringLiteral("/opt/korvane/korvane.HLP"));
        HelpLayer::HelpContext(1);
        HelpLayer::HelpContext(7);
        const QList<HelpRequest> requests = HelpLayer::Hook::Requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].helpFile, QStringLiteral("/opt/korvane/korvane.HLP"));
        QCOMPARE(requests[0].context, 1);
        QCOMPARE(requests[1].context, 7);
        QVERIFY(HelpWindow::Current() == nullptr);
    }

    void theHelpFileIsShownInTheOwnWindowWithItsFacts()
    {
        const QString path = write(QStringLiteral("korvane.HLP"),
                                   "KORVANE HELP 1\n@1\n「ファイル読み込み」 {folder}\n@2\n二\n");
        HelpLayer::SetHelpFile(path);
        folder_ = QStringLiteral("/home/a/history");
        HelpLayer::HelpContext(1);
        HelpWindow *window = HelpWindow::Current();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->GuideText(), QStringLiteral("「ファイル読み込み」 /home/a/history"));
        QCOMPARE(window->NoteText(), QString());
        QVERIFY(opened_.isEmpty());
        // Asked again, the one window comes up again.
        HelpLayer::HelpContext(1);
        // Comparing the pointers shows that the second request reused the window instead of making
        // another.
        QCOMPARE(HelpWindow::Current(), window);
        // The facts are those of the moment the topic is shown.
        folder_ = QStringLiteral("/elsewhere");
        QCOMPARE(HelpLayer::GuideText(1), QStringLiteral("「ファイル読み込み」 /elsewhere"));
        QCOMPARE(HelpLayer::GuideText(2), QStringLiteral("二"));
    }

    void anUnreadableHelpFileShowsTheBuiltInCopyWithTheApology_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        // The text holds a NUL, so its length of 12 is given; otherwise only the three bytes
        // before the NUL would be written.
        QTest::newRow("not in the format") << QByteArray("?_\x03\x00 WinHelp", 12);
        QTest::newRow("not UTF-8") << QByteArray("KORVANE HELP 1\n@1\n\x83\x77\n");
    }
    void anUnreadableHelpFileShowsTheBuiltInCopyWithTheApology()
    {
        QFETCH(QByteArray, content);
        // An empty row takes a name that no test writes, so the file is truly absent.
        const QString path = content.isEmpty() ? dir_.filePath(QStringLiteral("none.HLP"))
                                               : write(QStringLiteral("bad.HLP"), content);
        HelpLayer::SetHelpFile(path);
        folder_ = QStringLiteral("/h");
        HelpLayer::HelpContext(1);
        HelpWindow *window = HelpWindow::Current();
        QVERIFY(window != nullptr);
        QCOMPARE(window->NoteText(),
                 QStringLiteral("ヘルプファイル「%1」を開けないため、簡単な説明を表示しています。")
                     .arg(path));
        // The built-in copy gets its facts filled too: {folder} becomes /h.
        QCOMPARE(window->GuideText(), QStringLiteral("組み込みの説明 /h"));
        QVERIFY(opened_.isEmpty());
    }

    void noHelpFileAndNoCopySaysSo()
    {
        HelpLayer::SetHelpFile(QString());
        // This replaces the guide set by init with a path that does not exist. The next init sets
        // the guide again, so the change does not reach other tests.
        HelpLayer::SetBuiltInGuide(dir_.filePath(QStringLiteral("gone.HLP")));
        HelpLayer::HelpContext(1);
        HelpWindow *window = HelpWindow::Current();
        QVERIFY(window != nullptr);
        // No help file set is told apart from one that cannot be opened: this note names no path.
        QCOMPARE(window->NoteText(), QStringLiteral("ヘルプファイルが設定されていません。"));
        QCOMPARE(window->GuideText(), QStringLiteral("説明はありません。"));
    }

private:
    // Writes a file into dir_, replacing one of the same name, and returns its full path. The
    // QFile closes as the method returns, so the caller finds the content complete. A failure ends
    // the program through qFatal, since QVERIFY cannot be used in a method that returns a value.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // One folder serves all tests of this object, so a file written by one test is still there for
    // the next.
    QTemporaryDir dir_;
    QString builtIn_;
    // Not reset by cleanup: a test that compares a filled text sets it first.
    QString folder_;
    QList<QUrl> opened_;
};

QTEST_MAIN(TestHelpLayer)
#include "HelpLayerTest.moc"
