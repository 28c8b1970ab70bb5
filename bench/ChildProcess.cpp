// Child processes timed and measured from outside, for the benchmarks.
#include "ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Setting the system's clock does not move this one. Its zero point is arbitrary, so only
// differences between two calls mean anything.
double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

namespace {

// Copies this process's environment without the names that overrides sets, then appends the
// overrides, so that no replaced name appears twice.
std::vector<std::string> MergedEnvironment(const std::vector<std::string> &overrides)
{
    std::vector<std::string> merged;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // The name keeps its equals sign, so that an override of LANG= does not also remove
        // LANGUAGE=.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string &o : overrides)
            replaced = replaced || o.compare(0, name.size(), name) == 0;
        if (!replaced)
            merged.push_back(text);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The pointers lead into the strings of texts, which must outlive them and stay unchanged. The
// closing null marks the end of the list for posix_spawn.
std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildRun ChildProcess::Run(const std::vector<std::string> &argv, const std::vector<std::string> &env)
{
    ChildRun run;
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = MergedEnvironment(env);
    std::vector<char *> argp = Pointers(args);
    std::vector<char *> envp = Pointers(environment);

    int ready[2];
    // Close-on-exec shuts both original ends in the child, leaving it only the copy made below.
    if (pipe2(ready, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy: the child keeps descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);

    const double start = MonotonicSeconds();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or the read loop would never see the end of the
    // pipe.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        return run;
    }

    char buffer[256];
    for (;;) {
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that every copy of the write end is closed, normally because the child has
        // ended; a child that never writes leaves readySeconds at -1.
        if (got <= 0)
            break;
        if (run.readySeconds < 0)
            run.readySeconds = MonotonicSeconds() - start;
        run.report.append(buffer, size_t(got));
    }
    close(ready[0]);

    int status = 0;
    pid_t waited;
    // Waits again when a signal interrupts the call; the child is also reaped here, so none is
    // left behind as a zombie.
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    run.exitSeconds = MonotonicSeconds() - start;
    run.ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string BesideThisProgram(const std::string &name)
{
    char self[4096];
    // readlink adds no terminating null, so its result is the only measure of the length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return name;
    std::string path(self, size_t(n));
    // Keeps everything up to the last slash: /a/b/self with the name child gives /a/b/child.
    return path.substr(0, path.rfind('/') + 1) + name;
}
