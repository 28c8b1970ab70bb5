#pragma once
// A piece of a test run in a forked child (Linux only): a body that runs to
// its end, or one that stays beside the test and does its part when told.
// The child reports lines through Report(); a crash or an exception in it
// shows in its outcome and never reaches the test runner.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/resource.h>
#include <sys/types.h>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// What a forked child did: its exit code or the signal that ended it, and the
// lines it reported.
struct ChildOutcome {
    bool exited = false;
    int exitCode = -1; // is -1 when the child did not exit
    int signal = 0;
    QStringList report;

    // Returns "" when the child exited with 0, else what went wrong, for QVERIFY2.
    QString Failure() const;
};

// Runs body in a forked child to its end. The body reports lines through
// Report() and returns the child's exit code; the child never returns into
// the test.
ChildOutcome RunForked(const std::function<int()> &body);

// A child that runs beside the test: it reports lines as it goes, and waits
// in AwaitGo() until the test lets it on. A child still running when the
// object goes is killed.
class BackgroundChild {
public:
    explicit BackgroundChild(const std::function<int()> &body);
    ~BackgroundChild();
    BackgroundChild(const BackgroundChild &) = delete;
    BackgroundChild &operator=(const BackgroundChild &) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Waits for the child's next line; returns "" when it ended without one.
    QString Line();
    // Lets the child past AwaitGo() and waits for its end: its exit code, or
    // -1 when it did not exit.
    int Finish();
    // Kills the child, or its whole process group when it made one, and
    // reaps it.
    void Kill(bool group = false);

    // Reads to the end of the child's output: the lines not yet read, empty
    // ones left out.
    QStringList Rest();
    // Lets the child on and waits for its end: its wait status.
    int Reap();

private:
    pid_t pid_ = -1;
    int lines_ = -1;
    int go_ = -1;
    QByteArray unread_;
};

// In a forked child: one line for the parent.
void Report(const QString &line);
// In a background child: waits until the test lets it on (or has ended).
void AwaitGo();

// Files may not grow past bytes (the soft limit only, so a child can lift it
// again); a write beyond fails with EFBIG instead of raising SIGXFSZ.
void LimitFileSize(qint64 bytes);
void LiftFileSizeLimit();
// The address space may grow by about extra bytes beyond what is mapped now.
void LimitAddressSpace(rlim_t extra);
