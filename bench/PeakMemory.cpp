// Runs a program and tells its peak resident memory: forks, runs the
// program given in the child, waits with wait4 and writes the child's
// ru_maxrss in KiB to descriptor 3. A child of this small program starts
// from its small peak, where one spawned by a large benchmark would start
// from the benchmark's. Ends with the program's exit status.
// Usage: peak_memory PROGRAM [ARGUMENT...].
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        // The report's descriptor is this program's, not the measured one's.
        fcntl(3, F_SETFD, FD_CLOEXEC);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t waited;
    do
        waited = wait4(pid, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return 1;
    dprintf(3, "%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
