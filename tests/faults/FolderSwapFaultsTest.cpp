// Another user who may change the folder above a save swaps the save's
// folder for a link to her own folder while the write runs, at each step
// of it in turn (an inotify watch on the save's folder counts the steps).
// Whatever the moment, nothing of the save reaches her folder: the .BAK and
// the new save stay in the folder the write held, the version in the
// history, each private to the save's user. Nor does a data folder she
// makes as the write starts become the user's. Both users are real
// unprivileged ones (korvane-test-a and -b, made by the test command).
#include "FaultSupport.h"

#include "platform/FileIdentity.h"
#include "save/BackUpCopier.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Own(const QString &path, const TestUser &user, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), user.uid, user.gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

// The steps of a write that the watch counts: what is opened, made,
// renamed, closed or given other bits in the save's folder.
constexpr uint32_t kSteps =
    IN_OPEN | IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE | IN_ATTRIB | IN_DELETE;

// A child of user b that, at the step-th step the watch on folder sees,
// exchanges folder with link (a link to her own folder) in one call; its
// line "r" says that the watch stands.
int Swap(const TestUser &b, const QString &folder, const QString &link, int step)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (!DropTo(b) || watch < 0
        || ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), kSteps) < 0)
        return 2;
    const QByteArray from = QFile::encodeName(folder);
    const QByteArray to = QFile::encodeName(link);
    Report(QStringLiteral("r"));
    alignas(inotify_event) char buffer[4096];
    for (int seen = 0; seen < step;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0)
            return 3;
        for (ssize_t at = 0; at < got && seen < step; ++seen)
            at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<inotify_event *>(buffer + at)->len;
    }
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0 ? 0
                                                                                                   : 4;
}

} // namespace

class TestFolderSwapFaults : public QObject {
    Q_OBJECT
private slots:
    // Every case acts as the save's user a and as b, who swaps or plants.
    void init()
    {
        a_ = LookUpUser("korvane-test-a");
        b_ = LookUpUser("korvane-test-b");
        if (!a_ || !b_)
            FAULT_SKIP("the test users korvane-test-a and -b are missing (tools/test.sh makes them)");
        if (::geteuid() != 0)
            FAULT_SKIP("acting as two users needs root");
    }

    void aSwappedFolderNeverGetsTheCopies()
    {
        const QByteArray oldSave = Pattern(256 * 1024 + 7, 91);
        const QByteArray image = Pattern(256 * 1024 + 7, 92);
        int swaps = 0;
        int backUps = 0;
        int swapsAtStep = 0;
        for (int round = 0; round < 96; ++round) {
            const int step = 1 + round / 8; // each step eight times
            QTemporaryDir root;
            QVERIFY(root.isValid());
            QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
            // The games folder is b's: she may rename what it holds.
            const QString games = root.filePath(QStringLiteral("games"));
            const QString game = games + QStringLiteral("/game");
            // After the exchange the folder is at link's name, her link at its own.
            const QString moved = games + QStringLiteral("/link");
            const QString theirs = root.filePath(QStringLiteral("theirs"));
            const QString data = root.filePath(QStringLiteral("data"));
            const QString source = root.filePath(QStringLiteral("new.fts"));
            const QString save = game + QStringLiteral("/save1.fts");
            QVERIFY(QDir().mkpath(game) && QDir().mkpath(theirs) && QDir().mkpath(data));
            QVERIFY(WriteWholeFile(save, oldSave) && WriteWholeFile(source, image));
            QVERIFY(Own(games, *b_, 0755) && Own(game, *a_, 0755) && Own(theirs, *b_, 01777));
            QVERIFY(Own(save, *a_, 0600) && Own(source, *a_, 0600) && Own(data, *a_, 0700));
            QVERIFY(QFile::link(theirs, moved)
                    && ::lchown(QFile::encodeName(moved).constData(), b_->uid, b_->gid) == 0);

            BackgroundChild swapper([&] { return Swap(*b_, game, moved, step); });
            QCOMPARE(swapper.Line(), QStringLiteral("r"));
            const ChildOutcome child = RunForked([&] {
                const std::optional<WriteOutcome> outcome = EditorWriteAs(*a_, data, source, save);
                if (!outcome)
                    return 90;
                Report(outcome->backedUp ? QStringLiteral("backed up") : QStringLiteral("no backup"));
                return 0;
            });
            swapper.Kill();
            QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
            // The disk tells whether the exchange happened: the swapper may
            // be killed between the exchange and its exit.
            const bool swapped = IdentityAt(game).kind == FileIdentity::Kind::Link;
            swaps += swapped ? 1 : 0;
            const QString held = swapped ? moved : game;
            // Nothing of the save's user in her folder.
            QVERIFY2(
                QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
                qPrintable(QStringLiteral("step %1: a file reached the other user's folder").arg(step)));
            // Each copy in the folder the write held, private, with the old content.
            const QString backUp = held + QStringLiteral("/save1.BAK");
            if (child.report.contains(QStringLiteral("backed up"))) {
                ++backUps;
                QCOMPARE(ReadWholeFile(backUp), oldSave);
                const FileIdentity identity = IdentityAt(backUp);
                QCOMPARE(identity.owner, quint32(a_->uid));
                QCOMPARE(identity.mode & 0777, 0600u);
            }
            const QByteArray now = ReadWholeFile(held + QStringLiteral("/save1.fts"));
            QVERIFY2(now == oldSave || now == image, qPrintable(QStringLiteral("step %1").arg(step)));
            swapsAtStep += swapped ? 1 : 0;
            if (round % 8 == 7) {
                if (swapsAtStep == 0)
                    break; // the write has no step left
                swapsAtStep = 0;
            }
        }
        qInfo("%d swaps at successive steps of the write, %d writes with a .BAK", swaps, backUps);
        QVERIFY2(swaps > 0, "no swap happened during a write");
    }

    // The data folder, under a shared sticky folder and not there yet, made
    // by another user as the write starts (at the open of the save): it is
    // either the user's own, private, with the version in it, or hers, with
    // nothing of the user's in it and no version said to be kept.
    void aDataFolderMadeMeanwhileByAnotherIsNotUsed()
    {
        const QByteArray oldSave = Pattern(64 * 1024 + 3, 93);
        const QByteArray image = Pattern(64 * 1024 + 3, 94);
        int hers = 0;
        for (int round = 0; round < 40; ++round) {
            QTemporaryDir root;
            QVERIFY(root.isValid());
            QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
            const QString shared = root.filePath(QStringLiteral("tmp"));
            const QString game = root.filePath(QStringLiteral("game"));
            const QString save = game + QStringLiteral("/save1.fts");
            const QString source = root.filePath(QStringLiteral("new.fts"));
            const QString data = shared + QStringLiteral("/xdg-a");
            QVERIFY(QDir().mkpath(shared) && QDir().mkpath(game));
            QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
            QVERIFY(WriteWholeFile(save, oldSave) && WriteWholeFile(source, image));
            QVERIFY(Own(game, *a_, 0755) && Own(save, *a_, 0600) && Own(source, *a_, 0600));

            // Hers: a 0777 folder at the data folder's name, made as soon as
            // the save is opened (early in some rounds, a little later in others).
            BackgroundChild maker([&] {
                const int watch = ::inotify_init1(IN_CLOEXEC);
                if (!DropTo(*b_) || watch < 0
                    || ::inotify_add_watch(watch, QFile::encodeName(game).constData(), IN_OPEN) < 0)
                    return 2;
                Report(QStringLiteral("r"));
                alignas(inotify_event) char buffer[4096];
                if (::read(watch, buffer, sizeof buffer) <= 0)
                    return 3;
                if (round % 2 == 1)
                    ::usleep(useconds_t(50 * (round / 2)));
                const QByteArray name = QFile::encodeName(data);
                return ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0 ? 0
                                                                                                    : 4;
            });
            QCOMPARE(maker.Line(), QStringLiteral("r"));
            const ChildOutcome child = RunForked([&] {
                const std::optional<WriteOutcome> outcome = EditorWriteAs(*a_, data, source, save);
                if (!outcome)
                    return 90;
                Report(outcome->kept ? QStringLiteral("kept") : QStringLiteral("not kept"));
                return outcome->saved ? 0 : 92;
            });
            maker.Kill();
            QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
            const FileIdentity folder = IdentityAt(data);
            QCOMPARE(folder.kind, FileIdentity::Kind::Folder);
            if (folder.owner == b_->uid) {
                ++hers;
                QVERIFY2(QDir(data)
                             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                             .isEmpty(),
                         qPrintable(QStringLiteral("round %1: the user's history went into her folder")
                                        .arg(round)));
                QVERIFY(child.report.contains(QStringLiteral("not kept")));
            } else {
                QCOMPARE(folder.owner, quint32(a_->uid));
                QCOMPARE(folder.mode & 077, 0u);
                QVERIFY(child.report.contains(QStringLiteral("kept")));
            }
        }
        qInfo("%d of 40 data folders were hers", hers);
    }

private:
    std::optional<TestUser> a_;
    std::optional<TestUser> b_;
};

QTEST_GUILESS_MAIN(TestFolderSwapFaults)
#include "FolderSwapFaultsTest.moc"
