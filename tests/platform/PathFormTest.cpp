// The one form of a path on Linux: absolute, never cleaned, "/" alone
// separating; and the folder handle's split that rests on it.
#include "platform/PathForm.h"
#include "platform/FolderHandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPathForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("a/b")));
        // The link points at "a/b", so walking "link/.." leads to "a", while cleaning the text
        // would lead to the temporary folder itself. Several rows rest on that difference.
        QVERIFY(QFile::link(dir_.filePath(QStringLiteral("a/b")),
                            dir_.filePath(QStringLiteral("link"))));
        // Relative paths in the tests, and the "@" in their tables, resolve against this folder.
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    void theFullFormIsJoinedNeverCleaned_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("full"); // "@" stands for the current folder
        // Empty stays empty and does not become the current folder.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("absolute stays") << "/x/y/save1.fts"
                                        << "/x/y/save1.fts";
        QTest::newRow("absolute with .. stays") << "/x/../y/save1.fts"
                                                << "/x/../y/save1.fts";
        QTest::newRow("relative joined") << "save1.fts"
                                         << "@/save1.fts";
        QTest::newRow("dot kept") << "./save1.fts"
                                  << "@/./save1.fts";
        // Cleaning would give "@/save1.fts", a different file from the one the system reaches
        // through the link.
        QTest::newRow("link and .. kept") << "link/../save1.fts"
                                          << "@/link/../save1.fts";
        QTest::newRow("backslash is a character") << "a\\save1.fts"
                                                  << "@/a\\save1.fts";
        QTest::newRow("Japanese and spaces") << "人物 の save1.fts"
                                             << "@/人物 の save1.fts";
    }
    void theFullFormIsJoinedNeverCleaned()
    {
        QFETCH(QString, given);
        QFETCH(QString, full);
        // Filled in when the row runs, from the same current folder the conversion works with, and
        // not from dir_.path(), whose spelling could differ.
        full.replace(QStringLiteral("@"), QDir::currentPath());
        QCOMPARE(FullPathForm(given), full);
        // Bringing it in twice changes nothing.
        QCOMPARE(FullPathForm(FullPathForm(given)), full);
    }

    void theFolderAndNameAreSplitAtTheSlash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("absolute") << "/x/y/save1.fts"
                                  << "/x/y"
                                  << "save1.fts";
        // The slash is both separator and folder here: it stays as the folder, where cutting
        // before it would leave an empty string.
        QTest::newRow("in the root") << "/save1.fts"
                                     << "/"
                                     << "save1.fts";
        QTest::newRow("relative") << "a/save1.fts"
                                  << "@/a"
                                  << "save1.fts";
        QTest::newRow("bare name") << "save1.fts"
                                   << "@"
                                   << "save1.fts";
        QTest::newRow("backslash inside the name") << "/x/a\\b.fts"
                                                   << "/x"
                                                   << "a\\b.fts";
        QTest::newRow("link then ..") << "link/../x.fts"
                                      << "@/link/.."
                                      << "x.fts";
    }
    void theFolderAndNameAreSplitAtTheSlash()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        folder.replace(QStringLiteral("@"), QDir::currentPath());
        QCOMPARE(FolderHandle::FolderOf(path), folder);
        QCOMPARE(FolderHandle::NameOf(path), name);
        // Joining is plain text as well, and the folders need not exist for it. The root row
        // therefore expects "//save1.fts", which Linux resolves to the same file.
        QCOMPARE(FolderHandle(folder).PathOf(name), folder + u'/' + name);
    }

    void aFolderBehindALinkAndDotsIsTheOneTheSystemWalks()
    {
        // "link/.." is "a", the link's target's parent, not the current folder.
        const FolderHandle walked(FolderHandle::FolderOf(QStringLiteral("link/../x.fts")));
        QVERIFY(walked.IsOpen());
        // Compares the identity of the opened folder, not its spelling, since "link/.." and "a"
        // are different texts for one folder.
        QVERIFY(walked.Identity().SameFileAs(IdentityAt(dir_.filePath(QStringLiteral("a")))));
        // This is the folder a textual clean-up of "link/.." would have given.
        QVERIFY(!walked.Identity().SameFileAs(IdentityAt(dir_.path())));
    }

    void onlyTheSlashSeparates()
    {
        QVERIFY(IsPathSeparator(u'/'));
        QVERIFY(!IsPathSeparator(u'\\'));
        QVERIFY(!IsPathSeparator(u':'));
        // A backslash is an ordinary character in a Linux file name, so showing a path must not
        // turn it into a slash.
        QCOMPARE(ShownPath(QStringLiteral("/x/a\\b.fts")), QStringLiteral("/x/a\\b.fts"));
    }

    void theArgumentsAreDecodedAsTheLocaleSays()
    {
        QByteArray program("korvane");
        QByteArray file = QStringLiteral("/x/人物.fts").toUtf8();
        // argv takes writable char pointers, so both byte arrays have to outlive the call. The
        // count of 2 leaves out the closing null, as in main().
        char *argv[] = {program.data(), file.data(), nullptr};
        QCOMPARE(ProgramArguments(2, argv),
                 (QStringList{QStringLiteral("korvane"), QStringLiteral("/x/人物.fts")}));
    }

private:
    // Holds the folders and the link for the whole run, and is the current folder from
    // initTestCase() on.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestPathForm)
#include "PathFormTest.moc"
