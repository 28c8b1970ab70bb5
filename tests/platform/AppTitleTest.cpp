// The application title, from the test program's own file name.
#include "platform/AppTitle.h"

#include <QTest>

// Checks how a program path becomes a title: the folders are dropped at either kind of slash, the
// name is cut at its first dot, and the letters after the first are lowered. The table feeds paths
// to TitleFromProgramPath, while the last test asks ApplicationTitle about the running process.
class TestAppTitle : public QObject {
    Q_OBJECT
private slots:
    void titleFromProgramPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("windows program") << "C:\\TOOLS\\EDITOR.EXE"
                                         << "Editor";
        QTest::newRow("built program") << "/home/u/korvane/build/korvane"
                                       << "korvane";
        QTest::newRow("windows program, lower case") << "C:\\Program Files\\KORVANE\\korvane.exe"
                                                     << "korvane";
        // The first letter keeps the case it has and the rest are lowered, so kORVANE gives
        // korvane, not Korvane.
        QTest::newRow("first letter kept in lower case") << "/usr/bin/kORVANE"
                                                         << "korvane";
        QTest::newRow("cut at the first dot") << "/opt/KORVANE.v2.bin"
                                              << "Korvane";
        QTest::newRow("dot in the folder only") << "/opt/v1.0/tool"
                                                << "tool";
        QTest::newRow("bare name") << "korvane"
                                   << "korvane";
        QTest::newRow("mixed case") << "/usr/bin/KorVane"
                                    << "Korvane";
        // Nothing stands before the first dot, so the title is empty.
        QTest::newRow("name starting with a dot") << "/tmp/.hidden"
                                                  << "";
    }
    void titleFromProgramPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TitleFromProgramPath(path), title);
    }

    void thisProcessIsTitledAfterItsProgramFile()
    {
        // Depends on the test's executable name: renaming the program changes the title expected
        // here.
        QCOMPARE(ApplicationTitle(), QStringLiteral("Apptitletest"));
    }
};

QTEST_GUILESS_MAIN(TestAppTitle)
#include "AppTitleTest.moc"
