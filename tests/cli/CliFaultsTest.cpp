// A write of korvane-cli that fails: under a file size limit (in a forked
// child) no copy and no save can be written. The tool exits 3 with the
// components' texts, and the save, its .BAK and its history stay exactly as
// they were, with no file left over.
#include "CliTestSupport.h"
#include "tests/faults/FaultSupport.h"

#include <QTest>

using namespace CliFixture;

class TestCliFaults : public QObject {
    Q_OBJECT
private slots:
    void aFailedWriteLeavesEverythingWhole_data()
    {
        QTest::addColumn<bool>("writtenBefore"); // a successful set first: a .BAK and one version
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("stderrHas");

        const QString declined =
            QStringLiteral("Neither the .BAK nor the copy in the history could be made");
        const QString writeFailed = QStringLiteral("save1.fts could not be written");
        QTest::newRow("set: no copy can be made, so nothing is written")
            << false << QStringList{"set", "%save", "character", "5", "level=42"} << QByteArray()
            << QStringList{declined};
        QTest::newRow("set --no-backup: the save itself fails")
            << false << QStringList{"set", "%save", "character", "5", "level=42", "--no-backup"}
            << QByteArray() << QStringList{writeFailed};
        QTest::newRow("import --no-backup")
            << false << QStringList{"import", "%save", "-", "--no-backup"}
            << QByteArray(R"({"characters": [{"slot": 5, "level": 42}]})") << QStringList{writeFailed};
        QTest::newRow("restore over an earlier write")
            << true << QStringList{"restore", "%save", "--no-backup"} << QByteArray()
            << QStringList{writeFailed};
    }

    void aFailedWriteLeavesEverythingWhole()
    {
        QFETCH(bool, writtenBefore);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, stderrHas);

        SaveFolder folder;
        if (writtenBefore)
            QCOMPARE(RunCommand({"set", "%save", "mecha", "0", "type=2"}, folder.Path()).code, 0);
        const QByteArray save = folder.Bytes();
        const QByteArray backUp = ReadWholeFile(folder.Backup());
        const QList<SaveVersion> versions = folder.Versions();
        const QStringList entries = folder.Entries();

        const ChildOutcome outcome = RunForked([&] {
            LimitFileSize(1000); // far below the save's 28 KiB
            const Run run = RunCommand(arguments, folder.Path(), input);
            Report(QString::number(run.code));
            Report(QString::fromUtf8(run.err));
            return 0;
        });
        QVERIFY2(outcome.Failure().isEmpty(), qPrintable(outcome.Failure()));
        QVERIFY(!outcome.report.isEmpty());
        QCOMPARE(outcome.report.first(), QStringLiteral("3"));
        const QString messages = outcome.report.mid(1).join(u'\n');
        for (const QString &text : std::as_const(stderrHas))
            QVERIFY2(messages.contains(text), qPrintable(messages));

        QCOMPARE(folder.Bytes(), save);
        QCOMPARE(ReadWholeFile(folder.Backup()), backUp);
        QCOMPARE(folder.Entries(), entries);
        const QList<SaveVersion> after = folder.Versions();
        QCOMPARE(after.size(), versions.size());
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after[i].name, versions[i].name);
        QStringList kept =
            QDir(SaveHistory(folder.Path()).Folder()).entryList(QDir::Files | QDir::Hidden);
        kept.removeAll(QStringLiteral("save-path"));
        QCOMPARE(kept.size(), versions.size());
    }
};

QTEST_GUILESS_MAIN(TestCliFaults)
#include "CliFaultsTest.moc"
