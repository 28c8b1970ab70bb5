// The help layer's own file format: what counts as a help file, which topic a
// context shows, and how facts are filled in.
#include "widgets/HelpFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Feeds bytes, files and template text to HelpFile and compares what comes back. Parse gets its
// bytes straight from the data rows, so only the Read test touches the disk, in a temporary
// folder. Each method ending in _data supplies rows to the method of the same name, which Qt Test
// runs once for each row. The tests share no members, so their order does not matter.
class TestHelpFile : public QObject {
    Q_OBJECT
private slots:
    void readsTopicsByContext_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("topic");
        // The blank lines before @7 and at the end are in no expected topic: trailing line ends
        // are cut, while the one between two text lines stays.
        const QByteArray two = "KORVANE HELP 1\n# a note\n@1\n一行目\n二行目\n\n@7\n七\n\n";
        QTest::newRow("the first topic") << two << 1 << "一行目\n二行目";
        QTest::newRow("another context") << two << 7 << "七";
        QTest::newRow("an unknown context shows the first") << two << 99 << "一行目\n二行目";
        QTest::newRow("notes inside a topic are not shown")
            << QByteArray("KORVANE HELP 1\n@1\nA\n#hidden\nB") << 1 << "A\nB";
        QTest::newRow("text before the first topic is no topic's")
            << QByteArray("KORVANE HELP 1\nstray\n@1\nA") << 1 << "A";
        // The \xBF escape ends before the K only because K is no hex digit; a mark starting with A
        // to F would be drawn into it.
        QTest::newRow("CR LF and a byte-order mark, as Notepad saves")
            << QByteArray("\xEF\xBB\xBFKORVANE HELP 1\r\n@1\r\nＡ\r\nB\r\n") << 1 << "Ａ\nB";
        // Digits after the @ are not enough: "@2x" stays text because something follows the
        // number.
        QTest::newRow("an @ inside the text is text")
            << QByteArray("KORVANE HELP 1\n@1\n@ mark\n@2x") << 1 << "@ mark\n@2x";
    }
    void readsTopicsByContext()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, context);
        QFETCH(QString, topic);
        const std::optional<HelpFile> file = HelpFile::Parse(bytes);
        // On failure this leaves the test, so the empty optional below is not dereferenced.
        QVERIFY(file.has_value());
        QCOMPARE(file->Topic(context), topic);
    }

    void refusesWhatIsNoHelpFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The length is given because the bytes hold NULs; without it the array would end after
        // three bytes.
        QTest::newRow("a WinHelp file") << QByteArray("\x3f\x5f\x03\x00\x00\x00\x00\x00", 8);
        QTest::newRow("another mark") << QByteArray("KORVANE HELP 2\n@1\nA\n");
        QTest::newRow("the mark not on the first line") << QByteArray("\nKORVANE HELP 1\n@1\nA\n");
        QTest::newRow("no topic") << QByteArray("KORVANE HELP 1\nA\n");
        // Mark and topic line are good here, so the refusal has to come from 0x83, which cannot
        // start a character in UTF-8.
        QTest::newRow("not UTF-8 (Shift-JIS)")
            << QByteArray("KORVANE HELP 1\n@1\n\x83\x77\x83\x8b\x83\x76\n");
    }
    void refusesWhatIsNoHelpFile()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!HelpFile::Parse(bytes).has_value());
    }

    void readsAFileAndRefusesWhatCannotBeRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("korvane.HLP"));
        QVERIFY(!HelpFile::Read(path).has_value());       // missing
        QVERIFY(!HelpFile::Read(dir.path()).has_value()); // a folder

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("KORVANE HELP 1\n@1\n説明\n");
        file.close();
        const std::optional<HelpFile> read = HelpFile::Read(path);
        QVERIFY(read.has_value());
        QCOMPARE(read->Contexts(), QList<int>{1});
        QCOMPARE(read->Topic(1), QStringLiteral("説明"));

        // Appending keeps the valid start, so size alone is left as the reason to refuse: the file
        // exceeds the limit by the length of the text already written.
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(HelpFile::kMaximumSize, 'x'));
        file.close();
        QVERIFY(!HelpFile::Read(path).has_value()); // too large
    }

    void fillsTheFactsItKnows()
    {
        const QMap<QString, QString> facts{{QStringLiteral("history-folder"),
                                            QStringLiteral("/home/ユーザー/h")},
                                           {QStringLiteral("key"), QStringLiteral("Ctrl+H")}};
        // A known name is replaced at every place it occurs. An unknown name keeps its braces, and
        // "{key" stays as it is because nothing closes it.
        QCOMPARE(HelpFile::Filled(QStringLiteral("{history-folder} と {key}、{key}。{unknown} {key"),
                                  facts),
                 QStringLiteral("/home/ユーザー/h と Ctrl+H、Ctrl+H。{unknown} {key"));
    }
};

QTEST_MAIN(TestHelpFile)
#include "HelpFileTest.moc"
