#pragma once
// Runs a piece of a test in a forked child under a resource limit, so that
// memory and disk-full failures are reached without exhausting the machine.
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The body's result (0 when all went as expected, else the number of the
// check that failed) is the exit code; -1 when the child did not exit.
template <typename Body>
int RunInChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Files may not grow past bytes; a write beyond fails with EFBIG.
inline void LimitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The address space may grow by about extra bytes beyond what is mapped now.
inline void LimitAddressSpace(rlim_t extra)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    rlim_t mapped = 0;
    if (statm.open(QIODevice::ReadOnly))
        mapped = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
    const struct rlimit limit = {mapped + extra, mapped + extra};
    setrlimit(RLIMIT_AS, &limit);
}
