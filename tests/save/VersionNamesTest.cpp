// Which file names in a save's history folder are versions, and in which
// order the history lists them: by time, then by the number after "-".
#include "platform/FileIdentity.h"
#include "save/SaveHistory.h"

#include <QTest>

// Feeds made-up folder entries to SaveHistory::ListVersions and checks which come back and in what
// order. The first test passes one name at a time and compares the name, path and time read from
// it; the second passes several at once and compares the sequence. The folder path is only a
// string joined to the names.
class TestVersionNames : public QObject {
    Q_OBJECT

private slots:
    void listsOnlyVersionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("plain") << "20261220T130501.123Z.fts" << true;
        QTest::newRow("second of a millisecond") << "20261220T130501.123Z-2.fts" << true;
        // The number after the dash may have up to nine digits. The ten-digit row below would
        // still fit a 32-bit int, so it is the digit count that decides, not overflow.
        QTest::newRow("nine-digit number") << "20261220T130501.123Z-123456789.fts" << true;
        // A single trailing line feed is accepted and stays in both the name and the path; two are
        // refused.
        QTest::newRow("one line feed after it") << "20261220T130501.123Z.fts\n" << true;
        // Numbers start at 2, since the plain name stands for the first version of its
        // millisecond.
        QTest::newRow("number one") << "20261220T130501.123Z-1.fts" << false;
        QTest::newRow("leading zero") << "20261220T130501.123Z-02.fts" << false;
        QTest::newRow("number zero") << "20261220T130501.123Z-0.fts" << false;
        QTest::newRow("ten-digit number") << "20261220T130501.123Z-1234567890.fts" << false;
        QTest::newRow("dash alone") << "20261220T130501.123Z-.fts" << false;
        QTest::newRow("other letter case") << "20261220T130501.123Z.FTS" << false;
        QTest::newRow("no Z") << "20261220T130501.123.fts" << false;
        QTest::newRow("seconds without milliseconds") << "20261220T130501Z.fts" << false;
        QTest::newRow("full-width digit") << "2026122０T130501.123Z.fts" << false;
        // This name and the next have the right shape but no real date or time, so matching digits
        // alone is not enough.
        QTest::newRow("no such day") << "20260230T130501.123Z.fts" << false;
        QTest::newRow("no such hour") << "20261220T250501.123Z.fts" << false;
        QTest::newRow("something after") << "20261220T130501.123Z.fts.bak" << false;
        QTest::newRow("two line feeds") << "20261220T130501.123Z.fts\n\n" << false;
        QTest::newRow("changes beside a version") << "20261220T130501.123Z.changes" << false;
        QTest::newRow("records") << "records" << false;
        QTest::newRow("save-path") << "save-path" << false;
    }
    void listsOnlyVersionNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        const QList<SaveVersion> versions =
            SaveHistory::ListVersions(QStringLiteral("/h"), {{name, {}}});
        // A failure here leaves the function, so first() below is reached only with an entry in
        // the list.
        QCOMPARE(versions.size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(versions.first().name, name);
            QCOMPARE(versions.first().path, QStringLiteral("/h/") + name);
            // The time is in UTC and ignores the number after the dash. All listed rows share this
            // one time, so a new listed row must use it too.
            QCOMPARE(versions.first().time,
                     QDateTime(QDate(2026, 12, 20), QTime(13, 5, 1, 123), Qt::UTC));
        }
    }

    void ordersByTimeThenNumber()
    {
        // The input is out of order on purpose of the check: the latest time comes first, and the
        // plain name follows two of its numbered ones.
        const QStringList names = {"20261220T130501.124Z.fts", "20261220T130501.123Z-10.fts",
                                   "20251231T235959.999Z.fts", "20261220T130501.123Z-2.fts",
                                   "20261220T130501.123Z.fts", "20261220T130501.123Z-9.fts"};
        QList<FolderEntry> files;
        for (const QString &name : names)
            files.append({name, {}});
        QStringList listed;
        for (const SaveVersion &version : SaveHistory::ListVersions(QStringLiteral("/h"), files))
            listed.append(version.name);
        // Sorting by text would fail here: "-10" would come before "-2", and "-" sorts before ".",
        // which would put the plain name after its numbered ones. Compared as numbers, 9 precedes
        // 10, and a name without a number leads its millisecond.
        QCOMPARE(listed, QStringList({"20251231T235959.999Z.fts", "20261220T130501.123Z.fts",
                                      "20261220T130501.123Z-2.fts", "20261220T130501.123Z-9.fts",
                                      "20261220T130501.123Z-10.fts", "20261220T130501.124Z.fts"}));
    }
};

QTEST_GUILESS_MAIN(TestVersionNames)
#include "VersionNamesTest.moc"
