// The write in place on real file systems, each made on a loop device and
// mounted here (root only, as in CI): ext4 and XFS promise the room first,
// XFS after making blocks shared with a reflinked copy the save's own, and
// btrfs, which writes every overwritten block anew, is refused with the old
// content untouched. Each one also nearly full. The save's folder refuses
// new files to its user (a real unprivileged user), so the save is written
// in place after its old content is kept in the history.
#include "FaultSupport.h"

#include "platform/FileIdentity.h"
#include "save/BackUpCopier.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kNoRoom =
    QStringLiteral("ファイル %1 を書き換える空きがディスクにありません。ファイルは元のままです。");
const QString kCannotPromise = QStringLiteral(
    "ファイル %1 はこのディスクでは安全に書き換えられません。ファイルは元のままです。元の内容は %2 "
    "にも残してあります。");
constexpr qint64 kSaveSize = qint64(8) << 20;

bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 process.readAll().constData());
        return false;
    }
    return true;
}

// A file system of one kind in an image file, mounted at a folder for the
// length of a scope.
class LoopMount {
public:
    LoopMount(const QString &kind, const QString &image, const QString &folder, qint64 bytes)
        : folder_(folder)
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return;
        file.close();
        const QStringList quiet = kind == u"ext4"
                                      ? QStringList{QStringLiteral("-q"), QStringLiteral("-F")}
                                      : QStringList{QStringLiteral("-q"), QStringLiteral("-f")};
        mounted_ = QDir().mkpath(folder)
                   && Run(QStringLiteral("mkfs.") + kind, quiet + QStringList{image})
                   && Run(QStringLiteral("mount"),
                          {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
    }
    ~LoopMount()
    {
        if (mounted_)
            Run(QStringLiteral("umount"), {folder_});
    }
    LoopMount(const LoopMount &) = delete;
    LoopMount &operator=(const LoopMount &) = delete;
    bool Mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

bool Own(const QString &path, const TestUser &user, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), user.uid, user.gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

enum class Expect { Written, NoRoom, CannotPromise };

} // namespace
Q_DECLARE_METATYPE(Expect)

class TestFileSystemFaults : public QObject {
    Q_OBJECT
private slots:
    void writeInPlaceIsWholeOrRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("shared"); // the save a reflinked copy of another file
        QTest::addColumn<qint64>("free"); // bytes left free, or -1 for no filler
        QTest::addColumn<Expect>("expect");
        constexpr qint64 kMiB = qint64(1) << 20;
        QTest::newRow("ext4, nearly full")
            << "ext4" << 64 * kMiB << false << 256 * qint64(1024) << Expect::Written;
        // XFS promises an overwrite's room only while it has the whole length free.
        QTest::newRow("XFS, nearly full") << "xfs" << 320 * kMiB << false << kMiB << Expect::NoRoom;
        QTest::newRow("XFS, room for the save")
            << "xfs" << 320 * kMiB << false << 12 * kMiB << Expect::Written;
        QTest::newRow("XFS, shared extents")
            << "xfs" << 320 * kMiB << true << qint64(-1) << Expect::Written;
        QTest::newRow("XFS, shared extents, nearly full")
            << "xfs" << 320 * kMiB << true << kMiB << Expect::NoRoom;
        QTest::newRow("btrfs") << "btrfs" << 160 * kMiB << false << qint64(-1) << Expect::CannotPromise;
        QTest::newRow("btrfs, nearly full")
            << "btrfs" << 160 * kMiB << false << kMiB << Expect::CannotPromise;
    }
    void writeInPlaceIsWholeOrRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(bool, shared);
        QFETCH(qint64, free);
        QFETCH(Expect, expect);
        if (::geteuid() != 0)
            FAULT_SKIP("mounting a loop device needs root");
        if (QStandardPaths::findExecutable(QStringLiteral("mkfs.") + kind, {"/usr/sbin", "/sbin"})
                .isEmpty())
            FAULT_SKIP("mkfs for this file system is not installed (btrfs-progs, xfsprogs)");
        const std::optional<TestUser> user = LookUpUser("korvane-test-a");
        if (!user)
            FAULT_SKIP("the test user korvane-test-a is missing (tools/test.sh makes it)");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        const QString mount = root.filePath(QStringLiteral("disk"));
        LoopMount disk(kind, root.filePath(QStringLiteral("disk.img")), mount, size);
        QVERIFY2(disk.Mounted(), "the loop device could not be made and mounted");
        // The game's folder is root's: its user may write the save, not make files there.
        const QString game = mount + QStringLiteral("/game");
        const QString save = game + QStringLiteral("/save1.fts");
        const QString data = root.filePath(QStringLiteral("data"));
        const QString source = root.filePath(QStringLiteral("new.fts"));
        const QByteArray oldSave = Pattern(kSaveSize, 81);
        const QByteArray image = Pattern(kSaveSize, 82);
        QVERIFY(QDir().mkpath(game) && QDir().mkpath(data));
        QVERIFY(::chmod(QFile::encodeName(mount).constData(), 0755) == 0);
        if (shared) {
            const QString original = mount + QStringLiteral("/original.fts");
            QVERIFY(WriteWholeFile(original, oldSave));
            QVERIFY(Run(QStringLiteral("cp"), {QStringLiteral("--reflink=always"), original, save}));
        } else {
            QVERIFY(WriteWholeFile(save, oldSave));
        }
        QVERIFY(Own(save, *user, 0600) && Own(data, *user, 0700));
        QVERIFY(WriteWholeFile(source, image) && Own(source, *user, 0600));
        if (free >= 0) {
            QVERIFY(FillUpTo(mount + QStringLiteral("/filler"), free));
            ::sync();
        }

        const ChildOutcome child = RunForked([&] {
            const std::optional<WriteOutcome> outcome = EditorWriteAs(*user, data, source, save);
            if (!outcome)
                return 90;
            QStringList problems;
            const QList<SaveVersion> versions = SaveHistory(save).Versions();
            if (!outcome->kept || versions.isEmpty())
                problems << QStringLiteral("the old content was not kept in the history");
            else if (ReadWholeFile(versions.last().path) != oldSave)
                problems << QStringLiteral("the history does not hold the old content");
            const QString kept = versions.isEmpty() ? QString() : versions.last().path;
            const QByteArray now = ReadWholeFile(save);
            if (expect == Expect::Written) {
                if (!outcome->saved || now != image)
                    problems << QStringLiteral("not written: %1").arg(outcome->text);
            } else {
                const QString text =
                    expect == Expect::NoRoom ? kNoRoom.arg(save) : kCannotPromise.arg(save, kept);
                if (outcome->saved)
                    problems << QStringLiteral("written where it must be refused");
                if (outcome->text != text)
                    problems << QStringLiteral("ErrMsg '%1'").arg(outcome->text);
                if (now != oldSave)
                    problems << QStringLiteral("the save is not its old content whole");
            }
            for (const QString &problem : problems)
                Report(problem);
            return int(problems.size());
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        // The same seen from outside the child.
        QCOMPARE(ReadWholeFile(save), expect == Expect::Written ? image : oldSave);
    }
};

QTEST_GUILESS_MAIN(TestFileSystemFaults)
#include "FileSystemFaultsTest.moc"
