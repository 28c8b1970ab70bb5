// The help layer: help file and context to the test seam, an existing file
// to the desktop, and the program's own guide when there is no file.
#include "widgets/HelpLayer.h"
#include "widgets/HelpWindow.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestHelpLayer : public QObject {
    Q_OBJECT
public slots:
    void openedByDesktop(const QUrl &url) { opened_.append(url); }

private slots:
    void cleanup()
    {
        HelpLayer::Hook::Remove();
        delete HelpWindow::Current();
        opened_.clear();
    }

    void hookRecordsFileAndContext()
    {
        HelpLayer::Hook::Install();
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

    void missingFileShowsTheOwnGuideOnce()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("korvane.HLP"));
        HelpLayer::SetHelpFile(missing);
        HelpLayer::SetGuideText(QStringLiteral("「ファイル読み込み」でセーブデータを選びます。"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
        HelpLayer::HelpContext(1);
        HelpWindow *window = HelpWindow::Current();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->GuideText(), QStringLiteral("「ファイル読み込み」でセーブデータを選びます。"));
        HelpLayer::HelpContext(1);
        QCOMPARE(HelpWindow::Current(), window);
        QVERIFY(opened_.isEmpty());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void existingFileGoesToTheDesktop()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("korvane.HLP"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        HelpLayer::SetHelpFile(path);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
        HelpLayer::HelpContext(1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(HelpWindow::Current() == nullptr);
    }

private:
    QList<QUrl> opened_;
};

QTEST_MAIN(TestHelpLayer)
#include "HelpLayerTest.moc"
