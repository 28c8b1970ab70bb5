// The one writer: what stands at the destination afterwards (content, kind,
// permission bits, owner and group), what is left in the folder (never a
// temporary file), and the old file whole on every failure.
#include "platform/FileWriter.h"

#include "BytePattern.h"
#include "FixtureFiles.h"
#include "ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Serves as user id and as group id, hence the casts to gid_t where a group is compared.
constexpr uid_t kNobody = 65534;

// Looks at the entry itself, not at what a link points to. The mask keeps the permission bits with
// setuid, setgid and sticky, and drops the file type. On failure the result is mode_t(-1), which
// no masked mode can equal, so a missing file fails the comparison.
mode_t ModeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777)
                                                                    : mode_t(-1);
}

struct stat StatOf(const QString &path)
{
    // Zeroed first, so a failed lstat gives zeros and not whatever was on the stack.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Hidden and System bring in dot files, pipes and dangling links, so a temporary file shows up
// even under a hidden name. QDir sorts by name unless told otherwise, which lets the tests compare
// against a fixed list.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The order matters: once setuid() has given up root, setgroups() and setgid() would be refused.
// The extra groups are replaced as well, or the process would keep root's group rights. There is
// no way back afterwards, so it is called only in a forked child.
bool BecomeNobody()
{
    const gid_t group = kNobody;
    return ::setgroups(1, &group) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

} // namespace

// Writes files through FileWriter and then inspects the folder from outside: bytes, permission
// bits, owner, and the list of entries. A writer is set up first, then opened, written to in one
// or more pieces and committed; until the commit the old file must read as before, and a writer
// destroyed without one must leave no trace. Replace() covers the same path in one call and
// returns the failure, with the system's reason in a SystemError. Tests that need a size limit or
// another user run in a forked child, since both changes stick to the process.
class TestFileWriter : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void replacesTheContent_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        // An old size of -1 means that no file is written beforehand; 0 would mean an empty one.
        QTest::newRow("new file") << -1 << 5000;
        QTest::newRow("shorter than the old one") << 9000 << 100;
        QTest::newRow("longer than the old one") << 10 << 3 * 1024 * 1024 + 1;
        QTest::newRow("empty") << 50 << 0;
        QTest::newRow("a large file by a large one") << 9 * 1024 * 1024 << 9 * 1024 * 1024 + 1;
    }
    void replacesTheContent()
    {
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        const QString path = at(QStringLiteral("save1.fts"));
        if (oldSize >= 0)
            QVERIFY(WriteWholeFile(path, Pattern(oldSize, 'o')));
        QCOMPARE(FileWriter::Replace(path, Pattern(newSize, 'n')), FileWriter::Failure::None);
        QCOMPARE(ReadWholeFile(path), Pattern(newSize, 'n'));
        // The exact list of entries shows that no temporary file was left beside the result.
        QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("save1.fts")});
    }

    // Piece by piece, and nothing changes until the commit.
    void writesInPiecesAndOnlyACommitReplaces()
    {
        const QString path = at(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, "old"));
        {
            // The inner block ends this writer's life before the checks that follow it, so they
            // see the folder after its destructor has run without a commit.
            FileWriter writer(path);
            QVERIFY(writer.Open());
            QVERIFY(writer.Write("never ", 6));
            // Read back while the writer is open and holds 6 bytes: they must not show at the
            // destination yet.
            QCOMPARE(ReadWholeFile(path), QByteArray("old"));
        }
        QCOMPARE(ReadWholeFile(path), QByteArray("old"));
        QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("save1.fts")});
        // A second writer on the same path starts from nothing; the "never " of the abandoned one
        // must not turn up in its content.
        FileWriter writer(path);
        QVERIFY(writer.Open());
        QVERIFY(writer.Write("new ", 4));
        QVERIFY(writer.Write(QByteArray("content")));
        QVERIFY(writer.Commit());
        QCOMPARE(ReadWholeFile(path), QByteArray("new content"));
        QCOMPARE(writer.LastFailure(), FileWriter::Failure::None);
    }

    // Without the flushes a commit still replaces the file in one step, with
    // the bits asked for, and leaves nothing beside it.
    void aCommitThatSkipsTheFlushStillReplaces()
    {
        const QString path = at(QStringLiteral("records"));
        QVERIFY(WriteWholeFile(path, "old records"));
        FileWriter writer(path);
        // The mode and the flush setting are both given before Open().
        writer.SetMode(0600);
        writer.SkipFlush();
        QVERIFY(writer.Open());
        QVERIFY(writer.Write(QByteArray("new records")));
        QCOMPARE(ReadWholeFile(path), QByteArray("old records"));
        QVERIFY(writer.Commit());
        QCOMPARE(ReadWholeFile(path), QByteArray("new records"));
        // The old file was made with the default bits, 0644 under a umask of 022, so 0600 can only
        // come from SetMode().
        QCOMPARE(ModeOf(path), mode_t(0600));
        QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("records")});
    }

    // A large file about to be replaced loses only its cached copy: until
    // the commit it stays whole, and a writer dropped without one leaves it so.
    void aLargeOldFileStaysWholeUntilTheCommit()
    {
        const QString path = at(QStringLiteral("save1.fts"));
        QByteArray old = Pattern(12 * 1024 * 1024, 'o');
        old[old.size() / 2] = 'x';
        QVERIFY(WriteWholeFile(path, old));
        {
            FileWriter writer(path);
            QVERIFY(writer.Open());
            QVERIFY(writer.Write(Pattern(1024, 'n')));
            // The writer is open on a destination of 12 MiB and has taken its first 1024 bytes,
            // and the old file must still read in full.
            QCOMPARE(ReadWholeFile(path), old);
        }
        QCOMPARE(ReadWholeFile(path), old);
        QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("save1.fts")});
    }

    // Large content in pieces that cross the stretches the disk is asked to
    // start on: the file holds every byte once, in order.
    void aLargeWriteInPiecesIsWhole()
    {
        // The path is built before the offset below is declared, because that local variable is
        // also called at and hides the helper.
        const QString path = at(QStringLiteral("save1.fts"));
        const QByteArray bytes = Pattern(20 * 1024 * 1024 + 3, 'l');
        FileWriter writer(path);
        QVERIFY(writer.Open());
        qint64 at = 0;
        for (const qint64 piece : {qint64(5 * 1024 * 1024 + 1), qint64(1), qint64(9 * 1024 * 1024 - 7),
                                   qint64(bytes.size())}) {
            // The last entry asks for the full size and is cut to what remains. The first three
            // pieces are 5242881, 1 and 9437177 bytes, 14680059 together, which leaves 6291464 of
            // the 20971523.
            const qint64 length = std::min<qint64>(piece, bytes.size() - at);
            QVERIFY(writer.Write(bytes.constData() + at, length));
            at += length;
        }
        // Guards the table of pieces itself: if they did not add up to the full size, the
        // comparison at the end would blame the writer.
        QCOMPARE(at, qint64(bytes.size()));
        QVERIFY(writer.Commit());
        QCOMPARE(ReadWholeFile(path), bytes);
    }

    // The file as written keeps its inode and its extended attribute
    // through the commit; a file system without them only says no.
    void anAttributeComesWithTheFile()
    {
        const QString path = at(QStringLiteral("version.fts"));
        FileWriter writer(path);
        // Nothing is open yet, so there is no file to identify.
        QCOMPARE(writer.Identity().kind, FileIdentity::Kind::Missing);
        QVERIFY(writer.Open());
        QVERIFY(writer.Write("content", 7));
        // Taken before the commit, so it describes the file being written, with its 7 bytes, and
        // not anything at the destination.
        const FileIdentity written = writer.Identity();
        QCOMPARE(written.kind, FileIdentity::Kind::Regular);
        QCOMPARE(written.size, qint64(7));
        // The result is kept and not checked at once, so the commit and the identity checks also
        // run where attributes are unsupported.
        const bool kept = writer.SetExtendedAttribute("user.korvane.test", "a record");
        QVERIFY(writer.Commit());
        const FileIdentity committed = IdentityAt(path);
        QVERIFY(committed.SameFileAs(written));
        // Setting an attribute or renaming a file leaves its modification time alone; a commit
        // that copied the content into another file would change it.
        QCOMPARE(committed.modifiedNs, written.modifiedNs);
        if (!kept)
            QSKIP("this file system keeps no extended attributes");
        QCOMPARE(ExtendedAttributeAt(path, "user.korvane.test"), std::optional<QByteArray>("a record"));
        // An attribute that was never set gives an empty optional, which is different from one
        // with an empty value.
        QCOMPARE(ExtendedAttributeAt(path, "user.korvane.other"), std::optional<QByteArray>());
        // Never through a link.
        const QString link = at(QStringLiteral("link.fts"));
        QVERIFY(QFile::link(path, link));
        QCOMPARE(ExtendedAttributeAt(link, "user.korvane.test"), std::optional<QByteArray>());
    }

    void aLinkAtTheDestinationIsReplacedItself_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file") << false;
        QTest::newRow("to nothing") << true;
    }
    void aLinkAtTheDestinationIsReplacedItself()
    {
        QFETCH(bool, dangling);
        const QString target = at(QStringLiteral("victim.txt"));
        if (!dangling)
            QVERIFY(WriteWholeFile(target, "the victim's file"));
        const QString link = at(QStringLiteral("save1.BAK"));
        // QFile::link() does not need the target to exist, which is what makes the dangling row
        // possible.
        QVERIFY(QFile::link(target, link));
        QCOMPARE(FileWriter::Replace(link, "backup"), FileWriter::Failure::None);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(ReadWholeFile(link), QByteArray("backup"));
        // Writing through the link would create the missing target in one row and overwrite the
        // victim's content in the other.
        if (dangling)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(ReadWholeFile(target), QByteArray("the victim's file"));
    }

    void keepsThePermissionBitsOfTheReplacedFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0644") << 0644;
        // A read-only old file is no obstacle: putting another file in its place needs write
        // permission on the folder, not on the file.
        QTest::newRow("0444 read-only") << 0444;
        QTest::newRow("0755") << 0755;
        // Under a umask of 022 a file created with 0666 comes out as 0644, so the writer has to
        // set the bits explicitly after creating it.
        QTest::newRow("0666 beyond the umask") << 0666;
    }
    void keepsThePermissionBitsOfTheReplacedFile()
    {
        QFETCH(int, mode);
        const QString path = at(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, "old"));
        // Set with chmod because the umask does not apply to it; the bits in the row are exactly
        // those on the old file.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        QCOMPARE(FileWriter::Replace(path, "new"), FileWriter::Failure::None);
        QCOMPARE(ModeOf(path), mode_t(mode));
        QCOMPARE(ReadWholeFile(path), QByteArray("new"));
    }

    void aNewFileTakesTheUmask_data()
    {
        // The expected mode is 0666 without the bits of the umask: 0666 with 022 gives 0644, and
        // with 077 it gives 0600.
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("077") << 077 << 0600;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("000") << 000 << 0666;
    }
    void aNewFileTakesTheUmask()
    {
        QFETCH(int, umask);
        QFETCH(int, mode);
        // The umask belongs to the whole process, so it is put back before the first QCOMPARE; a
        // failing one returns at once and would leave it changed for the tests that follow. The ::
        // is needed because the fetched variable hides the function.
        const mode_t before = ::umask(mode_t(umask));
        const FileWriter::Failure failure = FileWriter::Replace(at(QStringLiteral("new.fts")), "x");
        ::umask(before);
        QCOMPARE(failure, FileWriter::Failure::None);
        QCOMPARE(ModeOf(at(QStringLiteral("new.fts"))), mode_t(mode));
    }

    void takesTheModeFromAnotherFileOrAsSet()
    {
        const QString save = at(QStringLiteral("save1.fts"));
        const QString backUp = at(QStringLiteral("save1.BAK"));
        QVERIFY(WriteWholeFile(save, "save"));
        QVERIFY(WriteWholeFile(backUp, "old backup"));
        QCOMPARE(::chmod(QFile::encodeName(save).constData(), 0640), 0);
        QCOMPARE(::chmod(QFile::encodeName(backUp).constData(), 0666), 0);
        {
            FileWriter writer(backUp);
            // Without this the backup would keep the 0666 of the file it replaces, as the test of
            // the replaced file's bits shows.
            writer.TakeModeFrom(save);
            QVERIFY(writer.Open() && writer.Write(QByteArray("save")) && writer.Commit());
        }
        // Never more than the save's bits.
        QCOMPARE(ModeOf(backUp), mode_t(0640));
        FileWriter own(at(QStringLiteral("version.fts")));
        // No file stands at this path, so the bits come from neither an old file nor another one.
        own.SetMode(0600);
        QVERIFY(own.Open() && own.Write(QByteArray("v")) && own.Commit());
        QCOMPARE(ModeOf(at(QStringLiteral("version.fts"))), mode_t(0600));
    }

    // Where the writer may set them (here as root), the replaced file's
    // owner and group stay.
    void keepsOwnerAndGroup()
    {
        // Without root the chown below would fail, so the test is skipped and not reported as
        // failed.
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another user");
        const QString path = at(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, "old"));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QCOMPARE(FileWriter::Replace(path, "new"), FileWriter::Failure::None);
        const struct stat info = StatOf(path);
        QCOMPARE(info.st_uid, kNobody);
        QCOMPARE(info.st_gid, gid_t(kNobody));
        // Changing the owner and setting the mode are separate steps for the writer; the bits must
        // survive the change of owner.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    // Lengths count encoded bytes, not characters. 251 letters and 4 for ".fts" make 255; 83
    // characters of 3 bytes and 6 for "ab.fts" make 249 + 6 = 255; 252 and 4 make 256. A temporary
    // name formed by adding to the destination's name would pass the limit on the rows that must
    // fit.
    void namesUpTo255BytesWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        QTest::newRow("255 ASCII bytes") << QString(251, u'a') + QStringLiteral(".fts") << true;
        // 84 characters of three bytes each, and ".fts".
        QTest::newRow("255 bytes of Japanese")
            << QString(83, QChar(0x30BB)) + QStringLiteral("ab.fts") << true;
        QTest::newRow("256 bytes") << QString(252, u'a') + QStringLiteral(".fts") << false;
    }
    void namesUpTo255BytesWrite()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        // Checks the table first, so a row with a wrong length fails here and not as a fault of
        // the writer.
        QCOMPARE(QFile::encodeName(name).size(), fits ? 255 : 256);
        const QString path = at(name);
        QCOMPARE(FileWriter::Replace(path, "first") == FileWriter::Failure::None, fits);
        if (fits) {
            // The second write finds an old file with the longest name and has to replace it,
            // which the first did not.
            QCOMPARE(FileWriter::Replace(path, "second"), FileWriter::Failure::None);
            QCOMPARE(ReadWholeFile(path), QByteArray("second"));
            QCOMPARE(Entries(dir_->path()), QStringList{name});
        } else {
            QCOMPARE(Entries(dir_->path()), QStringList());
        }
    }

    // Each failure carries the system's reason from the call that failed.
    void failuresLeaveTheOldFileAndNoTemporaryFile_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("reason");
        QTest::newRow("the destination is a folder")
            << QStringLiteral("folder") << int(FileWriter::Failure::Create) << EISDIR;
        QTest::newRow("the folder is missing")
            << QStringLiteral("none/save1.fts") << int(FileWriter::Failure::Create) << ENOENT;
        QTest::newRow("the folder is a file")
            << QStringLiteral("plain/save1.fts") << int(FileWriter::Failure::Create) << ENOTDIR;
        QTest::newRow("no name") << QString() << int(FileWriter::Failure::Create) << ENOENT;
    }
    void failuresLeaveTheOldFileAndNoTemporaryFile()
    {
        QFETCH(QString, destination);
        QFETCH(int, failure);
        QFETCH(int, reason);
        QVERIFY(QDir().mkdir(at(QStringLiteral("folder"))));
        QVERIFY(WriteWholeFile(at(QStringLiteral("folder/inside")), "inside"));
        QVERIFY(WriteWholeFile(at(QStringLiteral("plain")), "plain"));
        // Taken after the set-up and compared after the failure, so an entry added or removed by
        // the failed write shows.
        const QStringList before = Entries(dir_->path());
        // An empty name becomes a null path; at("") would name the temporary folder and turn the
        // row into another case.
        const QString path = destination.isEmpty() ? QString() : at(destination);
        SystemError error;
        QCOMPARE(int(FileWriter::Replace(path, "new", &error)), failure);
        QCOMPARE(error.Code(), reason);
        QCOMPARE(Entries(dir_->path()), before);
        // The folder standing at the destination keeps its content and gains no temporary file
        // inside it.
        QCOMPARE(Entries(at(QStringLiteral("folder"))), QStringList{QStringLiteral("inside")});
        QCOMPARE(ReadWholeFile(at(QStringLiteral("plain"))), QByteArray("plain"));
    }

    // A write past the file size limit: the writer itself ignores SIGXFSZ,
    // so the child is not killed; the write fails with the write's own
    // reason, which the removal of the temporary file after it leaves as it
    // is, and the old file stays.
    void aWritePastTheSizeLimitFails_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::newRow("no byte") << 0 << 100;
        QTest::newRow("16 KiB of 1 MiB") << 16 * 1024 << 1024 * 1024;
        // The system takes the first 4095 bytes and reports a short write; only the attempt to add
        // the last byte fails with EFBIG. The writer must carry on after the short write to learn
        // the reason.
        QTest::newRow("one byte short") << 4095 << 4096;
    }
    void aWritePastTheSizeLimitFails()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        const QString path = at(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, "the old save"));
        const int code =
            RunForked([&] {
                // Restores the default action, which ends the process, in case the child inherited
                // a setting that ignores the signal. The child then survives only if the writer
                // deals with the signal itself.
                std::signal(SIGXFSZ, SIG_DFL);
                // Soft and hard limit are both lowered, and an ordinary user cannot raise the hard
                // one again, so this is done only in the child.
                const struct rlimit rl = {rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_FSIZE, &rl);
                SystemError error;
                // Exit code 1 stands for the wrong kind of failure and 2 for the wrong reason, so
                // a failing run tells which check broke.
                if (FileWriter::Replace(path, Pattern(size, 'z'), &error) != FileWriter::Failure::Write)
                    return 1;
                return error.Code() == EFBIG ? 0 : 2;
            }).exitCode;
        QCOMPARE(code, 0);
        QCOMPARE(ReadWholeFile(path), QByteArray("the old save"));
        QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("save1.fts")});
    }

    // A folder that refuses new files to this user (run as nobody, since
    // root ignores permissions): the writer says so, and writing over in
    // place is possible for a file the user may write.
    void aFolderThatRefusesNewFiles()
    {
        const QString folder = at(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        // QTemporaryDir creates its folder for the owner alone; without 0755 the other user could
        // not even reach the locked folder inside it, and the refusal would come from the wrong
        // place.
        QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 0755), 0);
        const QString path = folder + QStringLiteral("/save1.fts");
        QVERIFY(WriteWholeFile(path, "the old save, longer"));
        // The file must belong to the user the child turns into, or overwriting it in place would
        // be refused as well.
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QString link = folder + QStringLiteral("/link.fts");
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QVERIFY(QFile::link(path, link));
        // 0555 still allows listing and entering the folder but not adding, removing or renaming
        // entries in it.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const int code =
            RunForked([&] {
                // The child's exit codes tell the steps apart: 10 when it could not change user, 1
                // for the replacement, 2 for the link and 3 for writing in place.
                if (::geteuid() == 0 && !BecomeNobody())
                    return 10;
                SystemError error;
                if (FileWriter::Replace(path, "new", &error) != FileWriter::Failure::FolderRefused
                    || error.Code() != EACCES)
                    return 1;
                // The link leads to a file this user may write, so the refusal with ELOOP is about
                // the link and not about permissions.
                if (FileWriter::OverwriteInPlace(link, "never through a link", &error)
                        != FileWriter::Failure::Create
                    || error.Code() != ELOOP)
                    return 2;
                // Writing in place goes from 20 bytes to 3, so the old tail must be cut off for
                // the comparison below to hold.
                if (FileWriter::OverwriteInPlace(path, "new") != FileWriter::Failure::None)
                    return 3;
                return 0;
            }).exitCode;
        // Unlocked before the first check of the result, because a failing QCOMPARE returns at
        // once and the temporary folder could then not be emptied by an ordinary user.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(code, 0);
        QCOMPARE(ReadWholeFile(path), QByteArray("new"));
        QCOMPARE(Entries(folder),
                 (QStringList{QStringLiteral("link.fts"), QStringLiteral("save1.fts")}));
    }

private:
    QString at(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileWriter)
#include "FileWriterTest.moc"
