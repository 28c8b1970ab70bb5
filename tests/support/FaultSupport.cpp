// Fault injection: forked children, limits, users and small file systems.
#include "FaultSupport.h"

#include "save/BackUpCopier.h"
#include "save/SaveGuard.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets up the faults a save has to survive, runs the real write under them and checks what stays
// on disk. Changing user, mounts or environment alters the whole calling process, so those helpers
// belong in a forked child. EditorWrite sends an image through SaveGuard, while KilledWriter
// repeats a given write in a child and counts the dots it sends. KillRoundsOfWrites needs
// MeasureWrite before Run, because Run draws its kill delays from the measured time and would
// otherwise always wait 0.
bool OpenToOthers(const QString &folder)
{
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                             | QFile::ExeOther);
}

bool DropToNobody()
{
    // A process that is nobody already lacks the right to call setgroups, so it must return before
    // trying.
    if (::getuid() == kNobody)
        return true;
    const gid_t group = kNobody;
    // The user id goes last: once root is given up, setgroups and setgid would be refused. The
    // chain stops at the first refusal.
    return ::setgroups(1, &group) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0
           && ::getuid() == kNobody;
}

std::optional<TestUser> LookUpUser(const char *name)
{
    const struct passwd *entry = ::getpwnam(name);
    if (entry == nullptr)
        return std::nullopt;
    // The entry lies in static storage that a later lookup may overwrite, so the ids are copied
    // out.
    return TestUser{entry->pw_uid, entry->pw_gid};
}

bool DropTo(const TestUser &user)
{
    const gid_t group = user.gid;
    // Groups first, as in DropToNobody. Replacing the list also sheds root's supplementary groups,
    // which could otherwise still open files to the child.
    return ::setgroups(1, &group) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0
           && ::getuid() == user.uid;
}

bool MountSmallFileSystem(const QString &folder, qint64 bytes, int inodes)
{
    // Moves the calling process itself into a new mount namespace, which takes privileges.
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Keep the new mount out of every other namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // For 65536 bytes and 10 inodes the options read "size=65536,mode=0755,nr_inodes=10". With 0
    // inodes the last part is left out and the kernel's default holds.
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    return ::mount("korvane-faults", QFile::encodeName(folder).constData(), "tmpfs", 0,
                   options.constData())
           == 0;
}

// MNT_DETACH takes the mount out of the tree at once, even while files on it are still open.
void UnmountFileSystem(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// No mount is tried when the folder cannot be made. A successful one leaves the calling process in
// its own mount namespace, also after the scope.
ScopedMount::ScopedMount(const QString &folder, qint64 bytes)
    : folder_(folder), mounted_(QDir().mkpath(folder) && MountSmallFileSystem(folder, bytes))
{}

ScopedMount::~ScopedMount()
{
    if (mounted_)
        UnmountFileSystem(folder_);
}

// Writes until nothing more fits, then cuts the tail off again. If 1048576 bytes fitted and free
// is 4096, the file shrinks to 1044480 bytes.
bool FillUpTo(const QString &filler, qint64 free)
{
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(64 * 1024, 'f');
    qint64 written = 0;
    for (;;) {
        // A short write near the end still counts. The loop stops at the next call, which can
        // place nothing.
        const ssize_t put = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (put <= 0)
            break;
        written += put;
    }
    // When less than free was written, the file is cut to 0 rather than to a negative length.
    const bool ok = ::ftruncate(fd, written > free ? written - free : 0) == 0;
    ::close(fd);
    return ok;
}

QStringList FolderProblems(const QString &folder, const QMap<QString, QByteArray> &expected,
                           const QStringList &ignore)
{
    QStringList problems;
    // Hidden and System bring in dot files and broken links, which a plain listing would pass
    // over.
    const QStringList present =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : present) {
        // The ignore list silences unexpected entries only; a name that is also in expected is
        // still compared below.
        if (!expected.contains(name) && !ignore.contains(name))
            problems << QStringLiteral("unexpected file %1").arg(name);
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString path = folder + u'/' + it.key();
        if (!QFile::exists(path)) {
            problems << QStringLiteral("%1 is missing").arg(it.key());
            continue;
        }
        const QByteArray bytes = ReadWholeFile(path);
        if (bytes != it.value())
            problems << QStringLiteral("%1 holds %2 bytes that differ from the %3 expected")
                            .arg(it.key())
                            .arg(bytes.size())
                            .arg(it.value().size());
    }
    return problems;
}

WriteOutcome EditorWrite(SaveImage &image, BackUpCopier &copier, const QString &path)
{
    WriteOutcome outcome;
    // The image may have been loaded from another file; from here on it is written to path.
    image.SetFileName(path);
    SaveGuard guard;
    SaveGuard::Answers yes;
    // With yes to each question, a failed back-up or history entry need not stop the save, so the
    // outcome records the three results separately.
    yes.overwriteChanged = [](const QString &) { return true; };
    yes.writeWithoutBackUp = [] { return true; };
    yes.writeWithoutVersion = [] { return true; };
    outcome.saved = guard.Write(image, copier, yes) == SaveGuard::Outcome::Written;
    outcome.backedUp = guard.BackedUp();
    outcome.kept = guard.KeptInHistory();
    outcome.text = image.ErrMsg();
    return outcome;
}

std::optional<WriteOutcome> EditorWriteAs(const TestUser &user, const QString &data,
                                          const QString &source, const QString &save)
{
    // The user changes before anything is read, so loading, history and saving all run with that
    // user's rights, and source must be readable to it.
    if (!DropTo(user)) {
        Report(QStringLiteral("cannot become the user"));
        return std::nullopt;
    }
    UseDataFolder(data);
    SaveImage image;
    BackUpCopier copier;
    image.SetFileName(source);
    if (!image.Load()) {
        Report(QStringLiteral("%1 does not load").arg(source));
        return std::nullopt;
    }
    return EditorWrite(image, copier, save);
}

void UseDataFolder(const QString &folder)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
}

KilledWriter::KilledWriter(const std::function<bool()> &setUp, const std::function<bool(int)> &write)
{
    int fds[2];
    // Without a pipe both members stay -1 and Started() is false.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        if (!setUp())
            ::_exit(2);
        // Bounded, so a lost parent cannot leave it running for ever.
        for (int round = 0; round < 100000; ++round) {
            // The dot follows a finished write, so the count never runs ahead of the disk. A kill
            // between the two leaves one whole write uncounted.
            if (!write(round) || ::write(fds[1], ".", 1) != 1)
                ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    out_ = fds[0];
}

KilledWriter::~KilledWriter()
{
    Kill();
    if (out_ >= 0)
        ::close(out_);
}

bool KilledWriter::WaitFor(int writes, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (writes_ < writes) {
        // The time left is worked out anew each round, so a steady trickle of dots cannot stretch
        // the timeout.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        struct pollfd p = {out_, POLLIN, 0};
        // A false drain() means the child's output has ended, so no more writes can come and the
        // count decides.
        if (::poll(&p, 1, int(left)) > 0 && !drain())
            return writes_ >= writes;
    }
    return true;
}

void KilledWriter::Kill()
{
    // After the first call pid_ is -1, so the destructor's call cannot signal a process that has
    // since been given the same id.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // Dots sent before the kill still wait in the pipe; reading them all makes Writes() final.
    while (drain()) {
    }
}

bool KilledWriter::KilledBySignal() const
{
    // Before Kill() the status is 0, which reads as a normal exit, so this is false.
    return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
}

bool KilledWriter::drain()
{
    char buffer[512];
    const ssize_t got = ::read(out_, buffer, sizeof buffer);
    // An interrupted read returns true so that the caller tries again; end of output and real
    // errors return false.
    if (got <= 0)
        return got < 0 && errno == EINTR;
    writes_ += int(got);
    return true;
}

int KillRounds(int fallback)
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("KORVANE_KILL_ROUNDS", &ok);
    // Unset, unreadable, zero and negative values all give the fallback.
    return ok && rounds > 0 ? rounds : fallback;
}

int RemoveLeftovers(const QString &folder, const QStringList &keep)
{
    int leftovers = 0;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (keep.contains(name))
            continue;
        ++leftovers;
        dir.remove(name);
    }
    return leftovers;
}

bool LoadImages(SaveImage (&loaded)[2], const QByteArray (&images)[2], const QString &source,
                const QString &save)
{
    for (int i = 0; i < 2; ++i) {
        if (!WriteWholeFile(source, images[i]))
            return false;
        loaded[i].SetFileName(source);
        if (!loaded[i].Load())
            return false;
        // Renamed only after loading, so later writes go to save and not to source.
        loaded[i].SetFileName(save);
    }
    return QFile::remove(source);
}

KillRoundsOfWrites::KillRoundsOfWrites(std::function<bool()> setUp, std::function<bool(int image)> write)
    : setUp_(std::move(setUp)), write_(std::move(write))
{}

std::optional<qint64> KillRoundsOfWrites::MeasureWrite(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // With first_ at 1 the rounds write images 1, 0, 1, 0.
    KilledWriter writer(setUp_, [this](int round) { return write_((first_ + round) % 2); });
    if (!writer.Started() || !writer.WaitFor(4, timeoutMs))
        return std::nullopt;
    // The clock also covers the fork and setUp, so the figure leans high: 8000000 ns gives 2000
    // microseconds a write.
    writeMicros_ = clock.nsecsElapsed() / 1000 / 4;
    return writeMicros_;
}

QString KillRoundsOfWrites::Run(int rounds, qint64 budgetMs, quint32 seed, int onDisk, const Look &look,
                                const QString &folder, const QStringList &keep)
{
    // A seed repeats the delays, though not the exact point in the write where each kill lands.
    QRandomGenerator random(seed);
    QElapsedTimer budget;
    budget.start();
    int last = onDisk;
    for (rounds_ = 0; rounds_ < rounds && (rounds_ < 20 || budget.elapsed() < budgetMs); ++rounds_) {
        // A kill inside the child's first write finds old and new at stake.
        first_ = 1 - last;
        // first_ must be set before this fork, since the child works on its own copy. A measured
        // 2000 then gives a delay from 0 to 4000 microseconds.
        KilledWriter writer(setUp_, [this](int round) { return write_((first_ + round) % 2); });
        if (!writer.Started())
            return QStringLiteral("round %1: the writer did not start").arg(rounds_);
        ::usleep(useconds_t(random.bounded(qint64(2 * writeMicros_ + 1))));
        writer.Kill();
        // A child that failed by itself was not interrupted, so its round would prove nothing.
        if (!writer.KilledBySignal())
            return QStringLiteral("round %1: the writer ended before it was killed").arg(rounds_);
        writes_ += writer.Writes();
        if (writer.Writes() == 0)
            ++killedInFirstWrite_;

        QString why;
        // Looks before the leftovers are removed, so the check sees the folder just as the kill
        // left it.
        const int now = look(first_, writer.Writes(), why);
        if (now < 0)
            return QStringLiteral("round %1: %2").arg(rounds_).arg(why);
        if (now != last)
            ++changes_;
        // If image 0 survived, the next child starts with 1 again; if 1 got through, it starts
        // with 0.
        last = now;
        // A killed write may leave its temporary file behind; never under a
        // name that is kept.
        leftovers_ += RemoveLeftovers(folder, keep);
    }
    return QString();
}

bool SkipMustFail()
{
    // Only the exact text "true" counts as CI.
    return qEnvironmentVariable("CI") == QStringLiteral("true") || ::geteuid() == 0;
}
