// The backup copier: names, copies, restores, deletions and their texts.
#include "save/BackUpCopier.h"

#include "FixtureFiles.h"
#include "ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {
// The expected messages are compared whole with ErrMsg(), so a single changed character in the
// copier's wording fails the rows that use them.
const QString kNoSource = QStringLiteral("バックアップ対象のファイル名が指定されていません。");
const QString kBackUpFailed = QStringLiteral("バックアップ処理でエラーが発生しました。");
const QString kWildcard = QStringLiteral("ファイル名にワイルドカードが含まれています。");
const QString kNoRestoreTarget = QStringLiteral("復元先のファイル名が指定されていません。");
const QString kNoRestoreSource = QStringLiteral("復元もとのファイル名が指定されていません。");
const QString kRestoreFailed = QStringLiteral("復元処理でエラーが発生しました。");
const QString kNoDeleteTarget = QStringLiteral("削除するファイル名が指定されていません。");

// Every file of a folder with its content, to show that nothing was touched.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // QMap keeps its keys sorted, so two snapshots compare equal whatever order the folder was
    // listed in. It also fixes the order of keys(): "save1.BAK" comes before "save1.fts", because
    // 'B' sorts before 'f'.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    // QDir::Hidden makes a leftover file whose name starts with a dot show up too. A subfolder is
    // recorded only as "<dir>", so a change inside it does not alter the snapshot.
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        files.insert(name, QFileInfo(dir.filePath(name)).isDir() ? QByteArray("<dir>")
                                                                 : ReadWholeFile(dir.filePath(name)));
    return files;
}
} // namespace

// Qt Test runs the private slots one by one and pairs a slot ending in _data with the slot of the
// same name, which then runs once per row. Each run works on real files in its own temporary
// folder and with its own copier, so neither files nor messages pass from one row to the next.
class TestBackUpCopier : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this by its name before each test function, and again before each data row.
    void init();
    void startsEmpty();
    void backUpNames_data();
    void backUpNames();
    void backUpCopiesAndKeepsDerivedName();
    void backUpReplacesExistingBackUp();
    void backUpUsesSetNameUnchanged();
    void derivedNameStaysForLaterCalls();
    void extensionOnlyBacksUpInCurrentDirectory();
    void failures_data();
    void failures();
    void failuresCarryTheSystemsReason_data();
    void failuresCarryTheSystemsReason();
    void backUpDestinationRefusesWrite();
    void streamedBackUp();
    void streamedBackUpNotFinished_data();
    void streamedBackUpNotFinished();
    void restoreCopiesBack();
    void deleteBackUp();
    void errMsgKeptAfterSuccess();

private:
    QString pathOf(const QString &name) const { return dir_->filePath(name); }
    // Owns the folder of the current run; pathOf() needs it set, which init() sees to.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestBackUpCopier::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which by default removes its
    // folder with everything in it.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestBackUpCopier::startsEmpty()
{
    QObject owner;
    // The parent owns the copier, so it is deleted with owner even when a failing QCOMPARE leaves
    // the function early.
    auto *copier = new BackUpCopier(&owner);
    QCOMPARE(copier->parent(), &owner);
    QCOMPARE(copier->OrgFileName(), QString());
    QCOMPARE(copier->BackUpFileName(), QString());
    QCOMPARE(copier->ErrMsg(), QString());
    // setProperty() returns true only for a property the class declares; an undeclared name would
    // become a dynamic property and give false. The getters then show that the property and the
    // plain accessors share one value.
    QVERIFY(copier->setProperty("OrgFileName", QStringLiteral("a.fts")));
    QVERIFY(copier->setProperty("BackUpFileName", QStringLiteral("a.BAK")));
    QCOMPARE(copier->OrgFileName(), QStringLiteral("a.fts"));
    QCOMPARE(copier->BackUpFileName(), QStringLiteral("a.BAK"));
}

// Each row gives a path, the name derived from it and the message left behind. Plain string
// literals become QString through UTF-8, so the Japanese rows need this source file to stay UTF-8.
void TestBackUpCopier::backUpNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("errMsg");

    QTest::newRow("full path") << "C:\\GAME\\DATA\\save1.fts"
                               << "C:\\GAME\\DATA\\save1.BAK"
                               << "";
    QTest::newRow("name only") << "save1.fts"
                               << "save1.BAK"
                               << "";
    // The colon ends the directory part here, with no separator after it, and the drive has to
    // survive in the result.
    QTest::newRow("drive relative") << "C:save1.fts"
                                    << "C:save1.BAK"
                                    << "";
    QTest::newRow("no extension") << "C:\\GAME\\save1"
                                  << "C:\\GAME\\save1.BAK"
                                  << "";
    // A dot before the last separator belongs to the folder. Taking the last dot of the whole path
    // would give C:\GAME.BAK.
    QTest::newRow("dot in directory") << "C:\\GAME.V2\\save1"
                                      << "C:\\GAME.V2\\save1.BAK"
                                      << "";
    // Only the last extension is replaced: save1.fts.old loses .old and keeps .fts.
    QTest::newRow("last dot counts") << "D:\\X\\save1.fts.old"
                                     << "D:\\X\\save1.fts.BAK"
                                     << "";
    // Nothing stands before the dot, so there is no base name to keep and a fixed name without a
    // directory takes its place. An empty path gets the same one.
    QTest::newRow("extension only") << ".fts"
                                    << "~ZEMBKUP.BAK"
                                    << "";
    QTest::newRow("empty path") << ""
                                << "~ZEMBKUP.BAK"
                                << "";
    // A wildcard in the name or the extension gives an empty result together with a message.
    QTest::newRow("wildcard in name") << "C:\\GAME\\save?.fts"
                                      << "" << kWildcard;
    QTest::newRow("star in extension") << "/home/u/save1.f*"
                                       << "" << kWildcard;
    // Only the last part of the path is tested for wildcards; one in the directory passes through
    // into the result.
    QTest::newRow("wildcard in directory") << "C:\\GA?ME\\save1.fts"
                                           << "C:\\GA?ME\\save1.BAK"
                                           << "";
    // In Shift-JIS the second byte of this character is 0x5C, the backslash. Code that looked for
    // separators byte by byte in that encoding would split the path inside the extension.
    QTest::newRow("double-byte extension") << "C:\\GAME\\save.表"
                                           << "C:\\GAME\\save.BAK"
                                           << "";
    QTest::newRow("japanese names") << "C:\\ゲーム\\セーブ.fts"
                                    << "C:\\ゲーム\\セーブ.BAK"
                                    << "";
    // With a directory but no name, the directory is kept and .BAK is appended; the fixed name for
    // an empty path is not used here.
    QTest::newRow("ends in separator") << "C:\\GAME\\"
                                       << "C:\\GAME\\.BAK"
                                       << "";
    QTest::newRow("slash separators") << "C:/GAME/save1.fts"
                                      << "C:/GAME/save1.BAK"
                                      << "";
    QTest::newRow("linux absolute") << "/home/u/saves/save1.fts"
                                    << "/home/u/saves/save1.BAK"
                                    << "";
    // Both dots lie in the folder name, so save1 counts as having no extension.
    QTest::newRow("linux dotted folder") << "/home/u/.game.d/save1"
                                         << "/home/u/.game.d/save1.BAK"
                                         << "";
    // The directory alone has 8 + 150 + 1 + 150 + 1 = 310 characters, so a result held to 260
    // characters, the classic Windows path limit, would fail this row.
    const QString longDirectory =
        QStringLiteral("/home/u/") + QString(150, u'a') + u'/' + QString(150, u'b') + u'/';
    QTest::newRow("long path keeps its directory") << longDirectory + QStringLiteral("save1.fts")
                                                   << longDirectory + QStringLiteral("save1.BAK") << "";
}

void TestBackUpCopier::backUpNames()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QString, errMsg);
    // Deriving a name works on the text alone: the paths in the rows need not exist. The copier is
    // new for each row because a message from an earlier failure would otherwise still be there.
    BackUpCopier copier;
    QCOMPARE(copier.MakeBackUpFileName(path), expected);
    QCOMPARE(copier.ErrMsg(), errMsg);
}

void TestBackUpCopier::backUpCopiesAndKeepsDerivedName()
{
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "save data"));
    BackUpCopier copier;
    // Blanks and line ends around the source name are ignored when the file is opened and when the
    // backup name is derived, yet OrgFileName() still returns the text exactly as it was set.
    copier.SetOrgFileName(QStringLiteral("  ") + pathOf("save1.fts") + QStringLiteral("\t\n"));
    // A backup name of blanks counts as not set, so BackUp() derives one and stores it in place of
    // the blanks.
    copier.SetBackUpFileName(QStringLiteral(" \t "));
    QVERIFY(copier.BackUp());
    QCOMPARE(copier.BackUpFileName(), pathOf("save1.BAK"));
    QCOMPARE(copier.OrgFileName(), QStringLiteral("  ") + pathOf("save1.fts") + QStringLiteral("\t\n"));
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("save data"));
    QCOMPARE(ReadWholeFile(pathOf("save1.fts")), QByteArray("save data"));
    QCOMPARE(copier.ErrMsg(), QString());
}

void TestBackUpCopier::backUpReplacesExistingBackUp()
{
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "second"));
    // The old backup is longer than the new content on purpose: writing over it without cutting it
    // off would leave the tail of the old text behind.
    QVERIFY(WriteWholeFile(pathOf("save1.BAK"), "the first, longer backup"));
    BackUpCopier copier;
    copier.SetOrgFileName(pathOf("save1.fts"));
    QVERIFY(copier.BackUp());
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("second"));
    // The exact list of names also shows that no temporary file remains beside the backup.
    QCOMPARE(Snapshot(dir_->path()).keys(), (QStringList{"save1.BAK", "save1.fts"}));
}

void TestBackUpCopier::backUpUsesSetNameUnchanged()
{
    // A name that is set gets no wildcard test and no derivation.
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "data"));
    BackUpCopier copier;
    copier.SetOrgFileName(pathOf("save1.fts"));
    // The question mark is an ordinary character in a Linux file name. The outer blanks test two
    // things at once: the getter keeps them, while the file on disk is named without them.
    const QString name = QStringLiteral(" ") + pathOf("copy?.old") + QStringLiteral(" ");
    copier.SetBackUpFileName(name);
    QVERIFY(copier.BackUp());
    QCOMPARE(copier.BackUpFileName(), name);
    QCOMPARE(ReadWholeFile(pathOf("copy?.old")), QByteArray("data"));
    QVERIFY(!QFile::exists(pathOf("save1.BAK")));
}

void TestBackUpCopier::derivedNameStaysForLaterCalls()
{
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "one"));
    QVERIFY(WriteWholeFile(pathOf("save2.fts"), "two"));
    BackUpCopier copier;
    copier.SetOrgFileName(pathOf("save1.fts"));
    QVERIFY(copier.BackUp());
    // Changing the source does not clear the backup name that the first call stored. The second
    // call therefore finds save1.BAK already set and writes the content of save2.fts there. A
    // caller who wants a newly derived name has to blank the old one first.
    copier.SetOrgFileName(pathOf("save2.fts"));
    QVERIFY(copier.BackUp());
    QCOMPARE(copier.BackUpFileName(), pathOf("save1.BAK"));
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("two"));
    QVERIFY(!QFile::exists(pathOf("save2.BAK")));
}

void TestBackUpCopier::extensionOnlyBacksUpInCurrentDirectory()
{
    // The fixed name carries no directory, so the backup lands in the working directory. That
    // directory belongs to the whole process, so the old one is remembered here and put back
    // below.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    QVERIFY(WriteWholeFile(pathOf(".fts"), "hidden"));
    BackUpCopier copier;
    copier.SetOrgFileName(QStringLiteral(".fts"));
    // The result is kept and checked only after the working directory is restored, because a
    // failing QVERIFY leaves the function at once.
    const bool done = copier.BackUp();
    QDir::setCurrent(previous);
    QVERIFY(done);
    QCOMPARE(copier.BackUpFileName(), QStringLiteral("~ZEMBKUP.BAK"));
    QCOMPARE(ReadWholeFile(pathOf("~ZEMBKUP.BAK")), QByteArray("hidden"));
}

void TestBackUpCopier::failures_data()
{
    // "@" stands for the test's folder, which holds save1.fts, old.BAK and
    // the folder sub.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("backUp");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("errMsg");
    // The backup name expected after the call, which shows whether the operation stored a derived
    // name, emptied it or left it alone.
    QTest::addColumn<QString>("backUpAfter");

    QTest::newRow("backup, no source name") << "BackUp"
                                            << " \t "
                                            << "@/old.BAK" << false << kNoSource << "@/old.BAK";
    QTest::newRow("backup, empty source name") << "BackUp"
                                               << ""
                                               << "" << false << kNoSource << "";
    QTest::newRow("backup, wildcard") << "BackUp"
                                      << "@/save?.fts"
                                      << "" << false << kWildcard << "";
    // The failed derivation still stores its result: the two blanks are replaced by an empty name.
    QTest::newRow("backup, wildcard, blank name") << "BackUp"
                                                  << "@/save*.fts"
                                                  << "  " << false << kWildcard << "";
    // The name is derived and stored before the copy is tried, so it stays set even though the
    // copy fails.
    QTest::newRow("backup, missing source") << "BackUp"
                                            << "@/missing.fts"
                                            << "" << false << kBackUpFailed << "@/missing.BAK";
    QTest::newRow("backup, source is a folder") << "BackUp"
                                                << "@/sub"
                                                << "" << false << kBackUpFailed << "@/sub.BAK";
    // The wildcard is in the folder part and passes the name test. The failure comes from the
    // folder not existing, hence the general message and not the one about wildcards.
    QTest::newRow("backup, wildcard in folder") << "BackUp"
                                                << "@/s?b/save1.fts"
                                                << "" << false << kBackUpFailed << "@/s?b/save1.BAK";
    QTest::newRow("backup, destination below a file")
        << "BackUp"
        << "@/save1.fts"
        << "@/save1.fts/x.BAK" << false << kBackUpFailed << "@/save1.fts/x.BAK";
    QTest::newRow("backup, destination is a folder") << "BackUp"
                                                     << "@/save1.fts"
                                                     << "@/sub" << false << kBackUpFailed << "@/sub";
    // The streamed backup opens as BackUp copies, with the same texts.
    QTest::newRow("streamed, no source name") << "BeginBackUp"
                                              << " \t "
                                              << "@/old.BAK" << false << kNoSource << "@/old.BAK";
    QTest::newRow("streamed, wildcard") << "BeginBackUp"
                                        << "@/save?.fts"
                                        << "" << false << kWildcard << "";
    QTest::newRow("streamed, missing source") << "BeginBackUp"
                                              << "@/missing.fts"
                                              << "" << false << kBackUpFailed << "@/missing.BAK";
    QTest::newRow("streamed, source is a folder") << "BeginBackUp"
                                                  << "@/sub"
                                                  << "" << false << kBackUpFailed << "@/sub.BAK";
    QTest::newRow("streamed, destination is a folder") << "BeginBackUp"
                                                       << "@/save1.fts"
                                                       << "@/sub" << false << kBackUpFailed << "@/sub";
    QTest::newRow("restore, no target name") << "Restore"
                                             << "  "
                                             << "@/old.BAK" << false << kNoRestoreTarget << "@/old.BAK";
    // Restore() derives no name: a blank one is an error and stays as it was set.
    QTest::newRow("restore, no source name") << "Restore"
                                             << "@/save1.fts"
                                             << " " << false << kNoRestoreSource << " ";
    QTest::newRow("restore, missing backup")
        << "Restore"
        << "@/save1.fts"
        << "@/missing.BAK" << false << kRestoreFailed << "@/missing.BAK";
    QTest::newRow("restore, target is a folder")
        << "Restore"
        << "@/sub"
        << "@/old.BAK" << false << kRestoreFailed << "@/old.BAK";
    QTest::newRow("delete, no name") << "DeleteBackUp"
                                     << "@/save1.fts"
                                     << "\t" << false << kNoDeleteTarget << "\t";
    // A backup that is already gone counts as deleted, so this row expects true and no message.
    QTest::newRow("delete, missing file") << "DeleteBackUp"
                                          << "@/save1.fts"
                                          << "@/missing.BAK" << true << ""
                                          << "@/missing.BAK";
}

void TestBackUpCopier::failures()
{
    QFETCH(QString, operation);
    QFETCH(QString, org);
    QFETCH(QString, backUp);
    QFETCH(bool, result);
    QFETCH(QString, errMsg);
    QFETCH(QString, backUpAfter);
    const QString folder = dir_->path();
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "save data"));
    QVERIFY(WriteWholeFile(pathOf("old.BAK"), "old backup"));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
    const auto before = Snapshot(folder);

    BackUpCopier copier;
    // replace() changes the string it is called on, so it works on a copy; the fetched text is
    // needed again for the comparisons below.
    copier.SetOrgFileName(QString(org).replace(u'@', folder));
    copier.SetBackUpFileName(QString(backUp).replace(u'@', folder));
    bool done = false;
    // An operation name that matches none of the branches ends up in DeleteBackUp(), so a misspelt
    // one in a row would run the wrong call.
    if (operation == u"BackUp")
        done = copier.BackUp();
    else if (operation == u"BeginBackUp")
        done = copier.BeginBackUp() && copier.FinishBackUp(true);
    else if (operation == u"Restore")
        done = copier.Restore();
    else
        done = copier.DeleteBackUp();
    QCOMPARE(done, result);
    QCOMPARE(copier.ErrMsg(), errMsg);
    QCOMPARE(copier.BackUpFileName(), QString(backUpAfter).replace(u'@', folder));
    QCOMPARE(copier.OrgFileName(), QString(org).replace(u'@', folder));
    // None of these rows may change the folder, including the delete of a missing file: no new
    // backup, no altered old one, no leftover.
    QCOMPARE(Snapshot(folder), before);
    // The snapshot does not look inside folders, so anything written into sub needs this separate
    // check.
    QVERIFY(QDir(pathOf("sub")).isEmpty());
}

// A copy that fails carries the writer's reason from the call that failed;
// a source that cannot be read has none.
void TestBackUpCopier::failuresCarryTheSystemsReason_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("backUp");
    // The errno value expected from LastSystemError(), with 0 for a failure that carries no system
    // reason.
    QTest::addColumn<int>("reason");
    QTest::newRow("backup below a file") << "BackUp"
                                         << "@/save1.fts"
                                         << "@/save1.fts/x.BAK" << ENOTDIR;
    QTest::newRow("backup over a folder") << "BackUp"
                                          << "@/save1.fts"
                                          << "@/sub" << EISDIR;
    QTest::newRow("streamed over a folder") << "BeginBackUp"
                                            << "@/save1.fts"
                                            << "@/sub" << EISDIR;
    QTest::newRow("restore over a folder") << "Restore"
                                           << "@/sub"
                                           << "@/old.BAK" << EISDIR;
    QTest::newRow("backup of a missing source") << "BackUp"
                                                << "@/missing.fts"
                                                << "" << 0;
}

void TestBackUpCopier::failuresCarryTheSystemsReason()
{
    QFETCH(QString, operation);
    QFETCH(QString, org);
    QFETCH(QString, backUp);
    QFETCH(int, reason);
    const QString folder = dir_->path();
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "save data"));
    QVERIFY(WriteWholeFile(pathOf("old.BAK"), "old backup"));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
    BackUpCopier copier;
    copier.SetOrgFileName(QString(org).replace(u'@', folder));
    copier.SetBackUpFileName(QString(backUp).replace(u'@', folder));
    // The streamed row calls only BeginBackUp(), so a destination that is a folder has to be
    // refused there, before any content is handed over.
    const bool done = operation == u"BackUp"        ? copier.BackUp()
                      : operation == u"BeginBackUp" ? copier.BeginBackUp()
                                                    : copier.Restore();
    QVERIFY(!done);
    QCOMPARE(copier.LastSystemError().Code(), reason);
}

void TestBackUpCopier::backUpDestinationRefusesWrite()
{
    // The source has 204800 bytes and the limit set below is 16384, so the copy cannot be written
    // in full.
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), QByteArray(200 * 1024, 'N')));
    QVERIFY(WriteWholeFile(pathOf("save1.BAK"), "old backup"));
    const QString source = pathOf("save1.fts");
    const QString backUp = pathOf("save1.BAK");
    // The limit is set in a forked child to keep it away from this process and its later tests.
    // The child reports through its exit code, where each number from 1 to 4 names the check that
    // failed and 0 means that all held.
    const int result = RunForked([&] {
                           BackUpCopier copier;
                           copier.SetOrgFileName(source);
                           LimitFileSize(16 * 1024);
                           if (copier.BackUp())
                               return 1;
                           if (copier.ErrMsg() != kBackUpFailed)
                               return 2;
                           if (copier.BackUpFileName() != backUp)
                               return 3;
                           // EFBIG is the POSIX error for a write beyond the process's file size
                           // limit.
                           if (copier.LastSystemError().Code() != EFBIG)
                               return 4;
                           return 0;
                       }).exitCode;
    QCOMPARE(result, 0);
    // A write that breaks off midway must leave the old backup whole, and the list of names below
    // shows that no partial file stays.
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("old backup"));
    QCOMPARE(Snapshot(dir_->path()).keys(), (QStringList{"save1.BAK", "save1.fts"}));
}

// Content the caller reads once, handed over in pieces: the same backup as
// BackUp makes, with the source's bits, in place only once finished.
void TestBackUpCopier::streamedBackUp()
{
    // The odd 7 bytes make the last piece a short one. In steps of 102400 the 307207 bytes go over
    // as three full pieces and one of 7.
    const QByteArray content(300 * 1024 + 7, 'S');
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), content));
    // Mode 0640 differs from what a new file gets under the common umask of 022, so the later
    // comparison shows that the bits were taken from the source.
    QVERIFY(QFile::setPermissions(pathOf("save1.fts"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(WriteWholeFile(pathOf("save1.BAK"), "old backup"));
    BackUpCopier copier;
    copier.SetOrgFileName(pathOf("save1.fts"));
    QVERIFY(copier.BeginBackUp());
    // The name is derived and stored when the backup begins, not when it is finished.
    QCOMPARE(copier.BackUpFileName(), pathOf("save1.BAK"));
    for (qsizetype at = 0; at < content.size(); at += 100 * 1024) {
        QVERIFY(copier.AddToBackUp(content.constData() + at,
                                   std::min<qsizetype>(100 * 1024, content.size() - at)));
        // Checked after each piece: the old backup stays readable in place until
        // FinishBackUp(true).
        QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("old backup"));
    }
    QVERIFY(copier.FinishBackUp(true));
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), content);
    // The mask drops the 0x0700 bits, in which Qt reports the rights of the current user in
    // addition to those of the owner. For 0640 that leaves 0x4000 + 0x2000 + 0x0040 = 0x6040.
    QCOMPARE(QFile::permissions(pathOf("save1.BAK")) & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(copier.ErrMsg(), QString());
    QCOMPARE(Snapshot(dir_->path()).keys(), (QStringList{"save1.BAK", "save1.fts"}));
    // Finished once: nothing more to add or finish.
    QVERIFY(!copier.AddToBackUp("x", 1));
    QVERIFY(!copier.FinishBackUp(true));
}

// Only the caller's report that the content is not whole counts as an error with a message; the
// other endings leave ErrMsg() empty.
void TestBackUpCopier::streamedBackUpNotFinished_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("errMsg");
    QTest::newRow("cancelled") << "cancel" << QString();
    QTest::newRow("the read failed") << "not whole" << kBackUpFailed;
    QTest::newRow("dropped unfinished") << "drop" << QString();
    QTest::newRow("begun again") << "again" << QString();
}

// Every way a streamed backup ends unfinished leaves the old backup as it
// was, and no other file.
void TestBackUpCopier::streamedBackUpNotFinished()
{
    QFETCH(QString, end);
    QFETCH(QString, errMsg);
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "save data"));
    QVERIFY(WriteWholeFile(pathOf("save1.BAK"), "old backup"));
    {
        // The inner block ends the copier's life before the last two checks. The "drop" row
        // matches no branch below and relies on that: the destructor alone has to clear up the
        // unfinished backup.
        BackUpCopier copier;
        copier.SetOrgFileName(pathOf("save1.fts"));
        QVERIFY(copier.BeginBackUp());
        // A piece has to be pending, so that each ending has something to discard.
        QVERIFY(copier.AddToBackUp("save", 4));
        if (end == u"cancel")
            copier.CancelBackUp();
        else if (end == u"not whole")
            QVERIFY(!copier.FinishBackUp(false));
        else if (end == u"again")
            QVERIFY(copier.BeginBackUp());
        QCOMPARE(copier.ErrMsg(), errMsg);
        QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("old backup"));
        // The second start throws away the pending "save", so the finished backup holds "other"
        // and not "saveother". The old content is then written back, so that the checks after the
        // block fit this row as well.
        if (end == u"again") {
            QVERIFY(copier.AddToBackUp("other", 5));
            QVERIFY(copier.FinishBackUp(true));
            QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("other"));
            QVERIFY(WriteWholeFile(pathOf("save1.BAK"), "old backup"));
        }
    }
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("old backup"));
    QCOMPARE(Snapshot(dir_->path()).keys(), (QStringList{"save1.BAK", "save1.fts"}));
}

void TestBackUpCopier::restoreCopiesBack()
{
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "changed"));
    QVERIFY(WriteWholeFile(pathOf("save1.BAK"), "as before"));
    BackUpCopier copier;
    // Restore() ignores blanks around both names, as BackUp() does.
    copier.SetOrgFileName(pathOf("save1.fts") + QStringLiteral(" "));
    copier.SetBackUpFileName(QStringLiteral(" ") + pathOf("save1.BAK"));
    QVERIFY(copier.Restore());
    QCOMPARE(ReadWholeFile(pathOf("save1.fts")), QByteArray("as before"));
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), QByteArray("as before"));
    QCOMPARE(copier.ErrMsg(), QString());
}

void TestBackUpCopier::deleteBackUp()
{
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "data"));
    BackUpCopier copier;
    copier.SetOrgFileName(pathOf("save1.fts"));
    QVERIFY(copier.BackUp());
    QVERIFY(QFile::exists(pathOf("save1.BAK")));
    // The test never sets a backup name: DeleteBackUp() uses the one that BackUp() derived and
    // stored.
    QVERIFY(copier.DeleteBackUp());
    QVERIFY(!QFile::exists(pathOf("save1.BAK")));
    QVERIFY(QFile::exists(pathOf("save1.fts")));
    // Gone already: still true, nothing reported.
    QVERIFY(copier.DeleteBackUp());
    QCOMPARE(copier.ErrMsg(), QString());
}

void TestBackUpCopier::errMsgKeptAfterSuccess()
{
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), "data"));
    BackUpCopier copier;
    // No source name is set yet, so this call fails and leaves a message for the successes below
    // to meet.
    QVERIFY(!copier.BackUp());
    QCOMPARE(copier.ErrMsg(), kNoSource);
    copier.SetOrgFileName(pathOf("save1.fts"));
    QVERIFY(copier.BackUp());
    QVERIFY(copier.Restore());
    QVERIFY(copier.DeleteBackUp());
    // Success does not clear the message, so ErrMsg() says something about the last call only when
    // that call returned false.
    QCOMPARE(copier.ErrMsg(), kNoSource);
    // Deleting the file leaves its name set, so the name has to be emptied here to make the next
    // call fail. The new failure then replaces the old message.
    copier.SetBackUpFileName(QString());
    QVERIFY(!copier.DeleteBackUp());
    QCOMPARE(copier.ErrMsg(), kNoDeleteTarget);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackUpCopier)
#include "BackUpCopierTest.moc"
