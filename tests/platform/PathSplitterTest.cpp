// The path splitter: the parts of a path and the report bits.
#include "platform/PathSplitter.h"

#include <QTest>

// Checks that SplitPath cuts a path into drive, directory, name and extension, and reports in a
// bit mask which of them it found. Qt Test calls splits_data() first to build a table, then runs
// splits() once for each row, so a new case needs just a new row. The four strings of a row join
// up to its path again, so no character gets lost or added. longPathKeptWhole() stands apart
// because it builds its input from long runs of characters.
class TestPathSplitter : public QObject {
    Q_OBJECT
private slots:
    void splits_data();
    void splits();
    void longPathKeptWhole();
};

// The column names and types must match the QFETCH calls in splits(). String literals become
// QString when streamed into a row, while the last column takes a plain int.
void TestPathSplitter::splits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("parts");

    QTest::newRow("full") << "C:\\GAME\\DATA\\save1.fts"
                          << "C:"
                          << "\\GAME\\DATA\\"
                          << "save1"
                          << ".fts" << (DRIVE | DIRECTORY | FILENAME | EXTENSION);
    QTest::newRow("name only") << "save1.fts"
                               << ""
                               << ""
                               << "save1"
                               << ".fts" << (FILENAME | EXTENSION);
    // A drive without a separator after it leaves the directory empty, so the rest is a name
    // relative to the drive's own folder: "C:save1.fts" gives "C:", "" and "save1".
    QTest::newRow("drive relative") << "C:save1.fts"
                                    << "C:"
                                    << ""
                                    << "save1"
                                    << ".fts" << (DRIVE | FILENAME | EXTENSION);
    QTest::newRow("no extension") << "C:\\GAME\\save1"
                                  << "C:"
                                  << "\\GAME\\"
                                  << "save1"
                                  << "" << (DRIVE | DIRECTORY | FILENAME);
    // The extension is looked for after the last separator. The dot of "GAME.V2" therefore stays
    // in the directory, and "save1" has no extension.
    QTest::newRow("dot in directory") << "C:\\GAME.V2\\save1"
                                      << "C:"
                                      << "\\GAME.V2\\"
                                      << "save1"
                                      << "" << (DRIVE | DIRECTORY | FILENAME);
    // The last dot decides: "save1.fts.old" gives the name "save1.fts" and the extension ".old".
    QTest::newRow("last dot") << "D:\\X\\save1.fts.old"
                              << "D:"
                              << "\\X\\"
                              << "save1.fts"
                              << ".old" << (DRIVE | DIRECTORY | FILENAME | EXTENSION);
    // A leading dot starts an extension and leaves the name empty, so FILENAME is not set. The
    // cast is needed because a single flag keeps its enum type, while flags joined with | are
    // already int as the column wants.
    QTest::newRow("extension only") << ".fts"
                                    << ""
                                    << ""
                                    << ""
                                    << ".fts" << int(EXTENSION);
    QTest::newRow("wildcard in name")
        << "C:\\GAME\\save?.fts"
        << "C:"
        << "\\GAME\\"
        << "save?"
        << ".fts" << (DRIVE | DIRECTORY | FILENAME | EXTENSION | WILDCARDS);
    QTest::newRow("wildcard in extension") << "a.f*"
                                           << ""
                                           << ""
                                           << "a"
                                           << ".f*" << (FILENAME | EXTENSION | WILDCARDS);
    // WILDCARDS speaks for the name and the extension alone. The "?" here is in the directory, so
    // the bit stays clear although the path has a wildcard.
    QTest::newRow("wildcard in directory") << "C:\\GA?ME\\save1.fts"
                                           << "C:"
                                           << "\\GA?ME\\"
                                           << "save1"
                                           << ".fts" << (DRIVE | DIRECTORY | FILENAME | EXTENSION);
    QTest::newRow("trailing separator") << "C:\\GAME\\"
                                        << "C:"
                                        << "\\GAME\\"
                                        << ""
                                        << "" << (DRIVE | DIRECTORY);
    // A last component of "." counts as directory, not as an empty name with an extension of ".",
    // which a plain search for the last dot would give.
    QTest::newRow("dot component") << "C:\\GAME\\."
                                   << "C:"
                                   << "\\GAME\\."
                                   << ""
                                   << "" << (DRIVE | DIRECTORY);
    // Both components go to the directory, though no separator follows the second one.
    QTest::newRow("dotdot component") << "..\\.."
                                      << ""
                                      << "..\\.."
                                      << ""
                                      << "" << int(DIRECTORY);
    QTest::newRow("dotdot alone") << ".."
                                  << ""
                                  << ".."
                                  << ""
                                  << "" << int(DIRECTORY);
    QTest::newRow("slashes") << "/home/u/saves/save1.fts"
                             << ""
                             << "/home/u/saves/"
                             << "save1"
                             << ".fts" << (DIRECTORY | FILENAME | EXTENSION);
    // Both kinds of separator end a component, and the directory keeps each as it was written,
    // with no change to one kind.
    QTest::newRow("mixed separators") << "C:/GAME\\sub/save1.fts"
                                      << "C:"
                                      << "/GAME\\sub/"
                                      << "save1"
                                      << ".fts" << (DRIVE | DIRECTORY | FILENAME | EXTENSION);
    // A character outside ASCII is one unit and never a separator.
    QTest::newRow("double-byte extension") << "C:\\GAME\\save.表"
                                           << "C:"
                                           << "\\GAME\\"
                                           << "save"
                                           << ".表" << (DRIVE | DIRECTORY | FILENAME | EXTENSION);
    QTest::newRow("japanese directory") << "C:\\ゲーム\\ソ.fts"
                                        << "C:"
                                        << "\\ゲーム\\"
                                        << "ソ"
                                        << ".fts" << (DRIVE | DIRECTORY | FILENAME | EXTENSION);
    // The drive test looks for a colon in second place and does not ask for a letter before it, so
    // "表:" is a drive.
    QTest::newRow("non-ASCII second character") << "表:x"
                                                << "表:"
                                                << ""
                                                << "x"
                                                << "" << (DRIVE | FILENAME);
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ""
                           << "" << 0;
    QTest::newRow("drive only") << "C:"
                                << "C:"
                                << ""
                                << ""
                                << "" << int(DRIVE);
    // With the colon in third place there is no drive, and the colon stays in the name.
    QTest::newRow("colon later is no drive") << "ab:c"
                                             << ""
                                             << ""
                                             << "ab:c"
                                             << "" << int(FILENAME);
}

// A failed QCOMPARE leaves the function for that row, so the bit mask is compared only once all
// four strings are right.
void TestPathSplitter::splits()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(int, parts);
    const SplitPathResult r = SplitPath(path);
    QCOMPARE(r.drive, drive);
    QCOMPARE(r.directory, directory);
    QCOMPARE(r.name, name);
    QCOMPARE(r.extension, extension);
    QCOMPARE(r.parts, parts);
}

// Each part is longer than 256 characters, so a result cut to a fixed buffer of that size would
// fail here.
void TestPathSplitter::longPathKeptWhole()
{
    // The lengths are 1 + 300 + 1 + 270 + 1 = 573 characters, with two long folders so that the
    // directory has a separator inside it too.
    const QString directory = QStringLiteral("/") + QString(300, u'd') + QStringLiteral("/")
                              + QString(270, u'e') + QStringLiteral("/");
    const QString name(280, u'n');
    // The dot is the only one in the path, so the extension of 261 characters must start exactly
    // there.
    const QString extension = QStringLiteral(".") + QString(260, u'x');
    const SplitPathResult r = SplitPath(directory + name + extension);
    QCOMPARE(r.directory, directory);
    QCOMPARE(r.name, name);
    QCOMPARE(r.extension, extension);
    QCOMPARE(r.parts, DIRECTORY | FILENAME | EXTENSION);
}

// No widgets are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestPathSplitter)
#include "PathSplitterTest.moc"
