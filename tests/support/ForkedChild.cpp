// Forked children of the tests: pipes for their lines and for the go.
#include "ForkedChild.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace {
// Forks children that send lines back through a pipe, while a socket carries a single go byte to
// them. Both descriptors here stay -1 in the test and are set in the child after the fork, which
// is how Report() and AwaitGo() find their ends. RunForked reads all output and then reaps,
// whereas BackgroundChild leaves those steps to the test. Output has to be read before Reap(),
// which closes the pipe.
int reportFd = -1;
int goFd = -1;
} // namespace

QString ChildOutcome::Failure() const
{
    if (exited && exitCode == 0)
        return {};
    const QString how = exited ? QStringLiteral("exited with %1").arg(exitCode)
                               : QStringLiteral("ended by signal %1").arg(signal);
    // Gives, for example, "child exited with 99: an exception left the child". Both texts go in
    // with one arg call, so a %1 inside a reported line stays as it is.
    return QStringLiteral("child %1: %2").arg(how, report.join(QStringLiteral(" | ")));
}

BackgroundChild::BackgroundChild(const std::function<int()> &body)
{
    int lines[2];
    int go[2];
    if (::pipe2(lines, O_CLOEXEC) != 0)
        return;
    // A socket, so that the go reaches a child that has ended without a
    // SIGPIPE for the test.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go) != 0) {
        ::close(lines[0]);
        ::close(lines[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(lines[0]);
        ::close(go[1]);
        reportFd = lines[1];
        goFd = go[0];
        // A crash of the child ends it at once and shows in its status; the
        // test runner's own crash handler is for the parent.
        for (int crash : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
            std::signal(crash, SIG_DFL);
        // Stays 99 when body throws, so an exception cannot pass for success.
        int code = 99;
        try {
            code = body();
        } catch (...) {
            Report(QStringLiteral("an exception left the child"));
        }
        ::_exit(code);
    }
    ::close(lines[1]);
    ::close(go[0]);
    lines_ = lines[0];
    go_ = go[1];
    // After a failed fork no child holds the other ends, so both are closed and marked gone.
    if (pid_ < 0) {
        ::close(lines_);
        ::close(go_);
        lines_ = go_ = -1;
    }
}

BackgroundChild::~BackgroundChild()
{
    Kill();
}

QString BackgroundChild::Line()
{
    for (;;) {
        // One read may bring several lines or part of one, so the buffer is searched before
        // reading more.
        const qsizetype end = unread_.indexOf('\n');
        if (end >= 0) {
            const QString line = QString::fromUtf8(unread_.left(end));
            unread_.remove(0, end + 1);
            return line;
        }
        char buffer[4096];
        const ssize_t got = lines_ < 0 ? 0 : ::read(lines_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // At the end of output an unfinished last line is handed over once; later calls return "".
        if (got <= 0)
            return QString::fromUtf8(std::exchange(unread_, QByteArray()));
        unread_.append(buffer, got);
    }
}

int BackgroundChild::Finish()
{
    if (pid_ <= 0)
        return -1;
    // Reaping drops whatever is still in the pipe, so lines that matter must be read first.
    const int status = Reap();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BackgroundChild::Kill(bool group)
{
    if (pid_ <= 0)
        return;
    ::kill(group ? -pid_ : pid_, SIGKILL);
    Reap();
}

// Blocks until the output is closed, so calling it while the child waits in AwaitGo() would hang.
QStringList BackgroundChild::Rest()
{
    QStringList rest;
    for (;;) {
        char buffer[4096];
        const ssize_t got = lines_ < 0 ? 0 : ::read(lines_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        unread_.append(buffer, got);
    }
    // Splitting waits until everything is read, so a line cut between two reads comes out whole.
    for (const QByteArray &line : std::exchange(unread_, QByteArray()).split('\n')) {
        if (!line.isEmpty())
            rest << QString::fromUtf8(line);
    }
    return rest;
}

int BackgroundChild::Reap()
{
    if (pid_ <= 0)
        return 0;
    // The go lets a waiting child on, even when a later child still holds
    // this end too.
    if (go_ >= 0) {
        (void)!::send(go_, "g", 1, MSG_NOSIGNAL);
        ::close(std::exchange(go_, -1));
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // From here on Kill() and Finish() find no child and return at once.
    pid_ = -1;
    if (lines_ >= 0)
        ::close(std::exchange(lines_, -1));
    return status;
}

ChildOutcome RunForked(const std::function<int()> &body)
{
    ChildOutcome outcome;
    BackgroundChild child(body);
    if (!child.Started()) {
        outcome.report << QStringLiteral("fork failed");
        return outcome;
    }
    // Reading first keeps a talkative child from blocking on a full pipe. The go is sent only
    // afterwards, so body must not call AwaitGo().
    outcome.report = child.Rest();
    const int status = child.Reap();
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

void Report(const QString &line)
{
    // Outside a child there is no pipe, and the line is dropped.
    if (reportFd < 0)
        return;
    QByteArray bytes = line.toUtf8();
    // A newline inside would arrive as two lines; "a\nb" is sent as "a b".
    bytes.replace('\n', ' ');
    bytes.append('\n');
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(reportFd, p, size_t(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        p += put;
        left -= put;
    }
}

void AwaitGo()
{
    char byte = 0;
    // The go byte and the closing of the test's end both finish the read, so a vanished test does
    // not leave the child waiting.
    while (goFd >= 0 && ::read(goFd, &byte, 1) < 0 && errno == EINTR) {
    }
}

void LimitFileSize(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void LiftFileSizeLimit()
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void LimitAddressSpace(rlim_t extra)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    rlim_t mapped = 0;
    // The first field counts pages: 5000 pages of 4096 bytes make 20480000 bytes mapped.
    if (statm.open(QIODevice::ReadOnly))
        mapped = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
    // The hard limit drops too, so unlike the file size limit this one cannot be lifted again
    // without privileges.
    const struct rlimit limit = {mapped + extra, mapped + extra};
    setrlimit(RLIMIT_AS, &limit);
}
