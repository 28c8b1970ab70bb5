// The one writer on Windows: a temporary file in the destination's folder,
// flushed and renamed over it in one step. A read-only save is refused as on
// Linux, a hidden one stays hidden, a read-only .BAK is replaced, a reparse
// point at the destination is replaced and never written through, paths
// over 260 characters work, a folder's listing gives each file the identity
// its path gives, and a writer killed at any moment leaves the old content or
// the new one, never a mix.
#include "platform/ExclusiveFile.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileWriter.h"
#include "save/SaveImage.h"

#include "FixtureFiles.h"
#include "WindowsSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <windows.h>

#include <aclapi.h>

#include <cerrno>

namespace {

// Only turns the separators round and adds no long-path prefix, so it serves the direct system
// calls on short paths. The test of long paths goes through the program's own functions instead.
std::wstring Native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// For a missing path the system returns INVALID_FILE_ATTRIBUTES, which has all bits set, so a test
// for a set bit would hold there too. The tests therefore check the file's content as well.
DWORD Attributes(const QString &path)
{
    return ::GetFileAttributesW(Native(path).c_str());
}

// Adds to the attributes already there instead of replacing them. A QVERIFY that fails in here
// marks the test as failed but returns only from this helper, so the caller runs on.
void AddAttributes(const QString &path, DWORD more)
{
    QVERIFY(::SetFileAttributesW(Native(path).c_str(), Attributes(path) | more));
}

// What the folder holds besides the named files: a temporary file left over.
QStringList LeftOver(const QString &folder, const QStringList &expected)
{
    // Hidden and system files must be asked for by name, or a hidden temporary file would go
    // unnoticed. Folders are not listed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

} // namespace

// Most tests work on files in a temporary folder of their own and look at the result through the
// system or the identity functions. Where another program must hold or write the file, StartHelper
// runs one, and its first line of output tells that it has got that far.
class TestWindowsFileWriter : public QObject {
    Q_OBJECT
private slots:
    void aReadOnlySaveIsRefusedWithTheCreateText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, "old content"));
        AddAttributes(path, FILE_ATTRIBUTE_READONLY);
        QVERIFY(!UserMayWrite(path));
        SaveImage image;
        image.SetFileName(path);
        // Read-only stops the writing, not the reading: the load must succeed so that the refusal
        // comes from Save().
        QVERIFY(image.Load());
        QVERIFY(!image.Save());
        QCOMPARE(image.ErrMsg(), QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(path));
        QCOMPARE(ReadWholeFile(path), QByteArray("old content"));
        QVERIFY(Attributes(path) & FILE_ATTRIBUTE_READONLY);
        // The refusal must leave no temporary file behind either.
        QCOMPARE(LeftOver(dir.path(), {QStringLiteral("save1.fts")}), QStringList());
    }

    void aHiddenFileStaysHidden()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, "old"));
        AddAttributes(path, FILE_ATTRIBUTE_HIDDEN);
        // Taken before the write, because afterwards the path leads to the new file and the old
        // identity can no longer be had.
        const FileIdentity before = IdentityAt(path);
        QCOMPARE(FileWriter::Replace(path, "new content"), FileWriter::Failure::None);
        QCOMPARE(ReadWholeFile(path), QByteArray("new content"));
        QVERIFY(Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
        QVERIFY(!(Attributes(path) & FILE_ATTRIBUTE_READONLY));
        // A new file took its place: another file index on the same volume.
        const FileIdentity after = IdentityAt(path);
        QCOMPARE(after.kind, FileIdentity::Kind::Regular);
        QCOMPARE(after.device, before.device);
        QVERIFY(!after.SameFileAs(before));
        // "new content" is 11 bytes long.
        QCOMPARE(after.size, qint64(11));
        QCOMPARE(LeftOver(dir.path(), {QStringLiteral("save1.fts")}), QStringList());
    }

    // A plain rename over a read-only file is refused on Windows, so the copy has to get past the
    // attribute of the old backup.
    void aReadOnlyBackUpIsReplaced()
    {
        QTemporaryDir dir;
        const QString save = dir.filePath(QStringLiteral("save1.fts"));
        const QString backup = dir.filePath(QStringLiteral("save1.BAK"));
        QVERIFY(WriteWholeFile(save, "the save"));
        QVERIFY(WriteWholeFile(backup, "an old backup"));
        AddAttributes(backup, FILE_ATTRIBUTE_READONLY);
        QVERIFY(CopyFileReplacing(save, backup));
        QCOMPARE(ReadWholeFile(backup), QByteArray("the save"));
        // It takes the save's attributes, as on Linux it takes its bits.
        QVERIFY(!(Attributes(backup) & FILE_ATTRIBUTE_READONLY));
        QCOMPARE(LeftOver(dir.path(), {QStringLiteral("save1.fts"), QStringLiteral("save1.BAK")}),
                 QStringList());
    }

    void theIdentityTellsFilesApart()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.fts"));
        const QString b = dir.filePath(QStringLiteral("b.fts"));
        // Both files hold the same bytes, so only the file itself, not its content, can tell them
        // apart.
        QVERIFY(WriteWholeFile(a, "same"));
        QVERIFY(WriteWholeFile(b, "same"));
        QVERIFY(IdentityAt(a).SameFileAs(IdentityAt(a)));
        QVERIFY(!IdentityAt(a).SameFileAs(IdentityAt(b)));
        QCOMPARE(IdentityAt(dir.path()).kind, FileIdentity::Kind::Folder);
        QCOMPARE(IdentityAt(dir.filePath(QStringLiteral("none"))).kind, FileIdentity::Kind::Missing);
        // The identity comes from the read itself and must agree with a separate look at the path;
        // otherwise a file just read would seem changed.
        FileIdentity read;
        QCOMPARE(ReadRegularFile(a, &read), std::optional<QByteArray>("same"));
        QVERIFY(read.LooksUnchangedFrom(IdentityAt(a)));
        // The content grows from 4 to 7 bytes, so the new state differs in size and not only in
        // its time.
        QVERIFY(WriteWholeFile(a, "changed"));
        QVERIFY(!IdentityAt(a).LooksUnchangedFrom(read));
    }

    // The history lists its folder in one pass: each entry must carry the
    // very identity a look at its path gives, so that records and checks
    // made by either agree.
    void theFolderListingGivesEachFilesOwnIdentity_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("nameLength");
        QTest::newRow("a few files") << 3 << 8;
        // More than one listing buffer of entries.
        QTest::newRow("more than one buffer") << 400 << 120;
    }

    void theFolderListingGivesEachFilesOwnIdentity()
    {
        QFETCH(int, files);
        QFETCH(int, nameLength);
        QTemporaryDir dir;
        QStringList names;
        for (int i = 0; i < files; ++i) {
            // The number is padded with zeros: i = 5 with length 8 gives "00000005.fts". With
            // length 120 each name has 124 characters, or 248 bytes in UTF-16, so 400 of them take
            // 99,200 bytes for the names alone.
            const QString name = QStringLiteral("%1.fts").arg(i, nameLength, 10, QLatin1Char('0'));
            // Sizes run from 0 to 6 bytes, so empty files are covered and neighbouring entries
            // differ in size, which would show up an identity given to the wrong name.
            QVERIFY(WriteWholeFile(dir.filePath(name), QByteArray(i % 7, 'x')));
            names.append(name);
        }
        // A hidden file is listed; a folder is not.
        const QString hidden = QStringLiteral("記録.txt");
        QVERIFY(WriteWholeFile(dir.filePath(hidden), "hidden"));
        AddAttributes(dir.filePath(hidden), FILE_ATTRIBUTE_HIDDEN);
        names.append(hidden);
        // Named like a save, so that it is left out for being a folder and not for its ending.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.fts")));

        const QList<FolderEntry> entries = OwnPrivateFilesIn(dir.path());
        QStringList listed;
        for (const FolderEntry &entry : entries) {
            listed.append(entry.name);
            const FileIdentity looked = IdentityAt(dir.filePath(entry.name));
            QCOMPARE(entry.identity.kind, FileIdentity::Kind::Regular);
            QVERIFY2(entry.identity.LooksUnchangedFrom(looked), qPrintable(entry.name));
            QCOMPARE(entry.identity.size, looked.size);
        }
        // The order of the listing is not part of the promise, so both lists are sorted before
        // they are compared.
        listed.sort();
        names.sort();
        QCOMPARE(listed, names);
        // A file or nothing at the name lists nothing.
        QVERIFY(OwnPrivateFilesIn(dir.filePath(hidden)).isEmpty());
        QVERIFY(OwnPrivateFilesIn(dir.filePath(QStringLiteral("none"))).isEmpty());
    }

    void aReparsePointIsReplacedNotFollowed()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere.fts"));
        const QString link = dir.filePath(QStringLiteral("save1.BAK"));
        QVERIFY(WriteWholeFile(target, "not to be touched"));
        // The flag lets an account without the symbolic link privilege make one where Windows'
        // Developer Mode is on. Elsewhere the call fails and the test is skipped.
        if (!::CreateSymbolicLinkW(Native(link).c_str(), Native(target).c_str(),
                                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
            || IdentityAt(link).kind == FileIdentity::Kind::Missing)
            QSKIP("no symbolic links can be made here (Wine 8 reports one made and makes none)");
        QCOMPARE(IdentityAt(link).kind, FileIdentity::Kind::Link);
        // Reading does not follow the link either: it gives no content at all, although the target
        // is a readable file.
        QCOMPARE(ReadRegularFile(link), std::optional<QByteArray>());
        QCOMPARE(FileWriter::Replace(link, "the backup"), FileWriter::Failure::None);
        QCOMPARE(ReadWholeFile(target), QByteArray("not to be touched"));
        // The name now belongs to a regular file of its own; the link is gone and its target keeps
        // its content.
        QCOMPARE(IdentityAt(link).kind, FileIdentity::Kind::Regular);
        QCOMPARE(ReadWholeFile(link), QByteArray("the backup"));
    }

    void pathsLongerThan260CharactersWork()
    {
        QTemporaryDir dir;
        QString folder = dir.path();
        // Each pass adds 26 characters, so the loop ends with 300 to 325. Every single folder name
        // has 25, far below the 255 a file system allows for one name, so only the whole path is
        // too long.
        while (folder.size() < 300)
            folder += QStringLiteral("/セーブデータの長いフォルダ名_0123456789");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/save1.fts");
        QVERIFY(path.size() > 260);
        // The first write makes the file and the second replaces an existing one, so both ways are
        // tried with the long path.
        QCOMPARE(FileWriter::Replace(path, "first"), FileWriter::Failure::None);
        QCOMPARE(FileWriter::Replace(path, "second"), FileWriter::Failure::None);
        QCOMPARE(ReadRegularFile(path), std::optional<QByteArray>("second"));
        QCOMPARE(IdentityAt(path).kind, FileIdentity::Kind::Regular);
        ExclusiveFile file(path);
        QVERIFY(file.OpenForReading());
        QCOMPARE(file.File().readAll(), QByteArray("second"));
        // An ExclusiveFile keeps others from writing while it is open, so it must be closed before
        // the file is overwritten below.
        file.Close();
        QVERIFY(CopyFileReplacing(path, folder + QStringLiteral("/save1.BAK")));
        // Three bytes over the six of "second": the rest must be cut off here too.
        QCOMPARE(FileWriter::OverwriteInPlace(path, "3rd"), FileWriter::Failure::None);
        QCOMPARE(ReadRegularFile(path), std::optional<QByteArray>("3rd"));
        QVERIFY(MakePrivateFolder(folder + QStringLiteral("/history")));
    }

    void aPrivateFolderIsTheUsersAlone()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("history/save1.fts-0123456789abcdef"));
        // The "history" folder does not exist yet, so both levels have to be made by this one
        // call.
        QVERIFY(MakePrivateFolder(folder));
        QCOMPARE(IdentityAt(folder).kind, FileIdentity::Kind::Folder);
        QVERIFY(MakePrivateFolder(folder)); // an existing one of the user's
        // A file where the folder should be is no private folder.
        const QString file = dir.filePath(QStringLiteral("history/file"));
        // This works only because the call above has already made "history".
        QVERIFY(WriteWholeFile(file, "x"));
        QVERIFY(!MakePrivateFolder(file));
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        std::wstring name = Native(folder);
        QCOMPARE(::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, &dacl, nullptr, &descriptor),
                 DWORD(ERROR_SUCCESS));
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        // The control bits tell whether the access list is protected, that is, whether it refuses
        // entries inherited from the folder above.
        QVERIFY(::GetSecurityDescriptorControl(descriptor, &control, &revision));
        const bool protectedDacl = control & SE_DACL_PROTECTED;
        // dacl points into the descriptor, so the count is taken before LocalFree releases it. A
        // null list would let everyone in; -1 keeps it from passing for the expected 2.
        const int entries = dacl != nullptr ? int(dacl->AceCount) : -1;
        ::LocalFree(descriptor);
        if (!protectedDacl)
            QSKIP("this file system keeps no security descriptors (Wine maps them to Unix modes)");
        // Nothing inherited from above; the user and the system alone.
        QCOMPARE(entries, 2);
    }

    // The failure carries the system's reason, as the errno number that
    // names it on both systems.
    void aMissingFolderIsACreateFailure()
    {
        QTemporaryDir dir;
        SystemError error;
        QCOMPARE(FileWriter::Replace(dir.filePath(QStringLiteral("no/such/save1.fts")), "x", &error),
                 FileWriter::Failure::Create);
        QCOMPARE(error.Code(), ENOENT);
        // Here the destination is an existing folder. It is the same failure as a missing one, and
        // only the error number tells the two apart.
        QCOMPARE(FileWriter::Replace(dir.path(), "x", &error), FileWriter::Failure::Create);
        QCOMPARE(error.Code(), EISDIR);
        // Overwriting in place needs an existing file, so a missing name is reported as a create
        // failure and not made anew.
        QCOMPARE(FileWriter::OverwriteInPlace(dir.filePath(QStringLiteral("none")), "x", &error),
                 FileWriter::Failure::Create);
        QCOMPARE(error.Code(), ENOENT);
    }

    void writingInPlaceCutsToLength()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("save1.fts"));
        // 20 bytes, of which "short" covers only 5: without the cut, 15 old ones would remain at
        // the end.
        QVERIFY(WriteWholeFile(path, "a longer old content"));
        QCOMPARE(FileWriter::OverwriteInPlace(path, "short"), FileWriter::Failure::None);
        QCOMPARE(ReadWholeFile(path), QByteArray("short"));
        // The other direction: the file must also grow well past its former length.
        QCOMPARE(FileWriter::OverwriteInPlace(path, QByteArray(100000, 'g')), FileWriter::Failure::None);
        QCOMPARE(ReadWholeFile(path), QByteArray(100000, 'g'));
        QCOMPARE(FileWriter::OverwriteInPlace(dir.filePath(QStringLiteral("none")), "x"),
                 FileWriter::Failure::Create);
    }

    // "opens" tells whether SaveImage can load the file while the other program has it. Only a
    // holder that merely reads and shares reading lets it through.
    void aFileHeldWithoutWriteSharingGivesTheOpenText_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("opens");
        QTest::newRow("held sharing nothing") << "none" << false;
        QTest::newRow("held for writing") << "write" << false;
        QTest::newRow("held for reading, reading shared") << "read" << true;
    }
    void aFileHeldWithoutWriteSharingGivesTheOpenText()
    {
        QFETCH(QString, mode);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, QByteArray(1024, 'x')));
        // The helper is a process of its own. Its "open" line is checked before loading, so the
        // file is surely held by then.
        Helper holder = StartHelper({QStringLiteral("hold"), path, mode});
        QCOMPARE(holder.firstLine, QByteArray("open"));
        SaveImage image;
        image.SetFileName(path);
        QCOMPARE(image.Load(), opens);
        if (!opens)
            QCOMPARE(image.ErrMsg(), QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(path));
        // Once the holder is done, the same SaveImage object must load the file; the earlier
        // refusal leaves nothing behind that stops it.
        holder.finish();
        QVERIFY(image.Load());
        // While this program reads it, no other program may write it.
        ExclusiveFile reading(path);
        QVERIFY(reading.OpenForReading());
        // This handle shares both reading and writing, so a refusal can come only from what the
        // open reader denies to others.
        const HANDLE writer =
            ::CreateFileW(Native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
        QCOMPARE(writer, INVALID_HANDLE_VALUE);
        QCOMPARE(::GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    }

    // Each round starts a program that rewrites the save, kills it at a random moment and checks
    // that the file is whole. Afterwards the test looks at what the killed writers left in the
    // folder and at what the next write clears away.
    void killedWritersNeverLeaveATornFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("save1.fts"));
        // 4 << 20 is 4,194,304 bytes, enough to give a write some length in which the kill can
        // strike.
        constexpr qint64 kSize = qint64(4) << 20;
        QVERIFY(WriteWholeFile(path, QByteArray(kSize, 'a')));
        for (int round = 0; round < 12; ++round) {
            Helper writer = StartHelper({QStringLiteral("rewrite"), path, QString::number(kSize)});
            QCOMPARE(writer.firstLine, QByteArray("writing"));
            // Waits 50 to 449 ms, so the kills fall at different points of the writing.
            QThread::msleep(50 + QRandomGenerator::global()->bounded(400));
            // On Windows kill() ends the process at once, with no chance to tidy up. The wait that
            // follows makes sure it is gone, and its handles with it, before the file is read.
            writer.process->kill();
            QVERIFY(writer.process->waitForFinished(30000));
            const QByteArray bytes = ReadWholeFile(path);
            // The size comes first: a file cut short fails here, and at(0) below is then never
            // asked of an empty array.
            QCOMPARE(bytes.size(), kSize);
            // A whole file consists of one byte value repeated, so the first byte must occur kSize
            // times. A mix of two contents would give a smaller count.
            QCOMPARE(bytes.count(bytes.at(0)), kSize);
        }
        // What a kill left is at most the hidden temporary file of the last
        // round: each write removes the ones killed writes left before it.
        QStringList left = LeftOver(dir.path(), {QStringLiteral("save1.fts")});
        // After twelve kills, more than one file would mean that the writes do not clear up after
        // the ones before them.
        QVERIFY2(left.size() <= 1, qPrintable(left.join(u' ')));
        for (const QString &name : std::as_const(left))
            QVERIFY2(name.startsWith(QLatin1String(".korvane-")), qPrintable(name));
        // The next write to the folder leaves none, and a file of that name
        // form that someone holds open, or of another name, stays.
        const QString held = dir.filePath(QStringLiteral(".korvane-held0000"));
        const QString other = dir.filePath(QStringLiteral(".korvane-notes.txt"));
        QVERIFY(WriteWholeFile(held, "held"));
        QVERIFY(WriteWholeFile(other, "mine"));
        // Held with no sharing, the file cannot be deleted, so the clearing has to pass over it
        // without making the write fail.
        Helper holder = StartHelper({QStringLiteral("hold"), held, QStringLiteral("none")});
        QCOMPARE(holder.firstLine, QByteArray("open"));
        // The write is done here step by step in this process: open, write, commit, each of which
        // must succeed despite the held file.
        FileWriter writer(path);
        QVERIFY(writer.Open());
        QVERIFY(writer.Write("b", 1));
        QVERIFY(writer.Commit());
        // Closing its input lets the helper end by itself, unlike the kills above. The folder is
        // listed only once it has exited.
        holder.process->closeWriteChannel();
        QVERIFY(holder.process->waitForFinished(30000));
        left = LeftOver(dir.path(), {QStringLiteral("save1.fts")});
        left.sort();
        // Just the two files made above remain: neither the last killed writer's temporary file
        // nor one of the write just committed.
        QCOMPARE(left, (QStringList{QStringLiteral(".korvane-held0000"),
                                    QStringLiteral(".korvane-notes.txt")}));
    }
};

// Nothing here shows a window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestWindowsFileWriter)
#include "WindowsFileWriterTest.moc"
