#pragma once
// Sends what the children of a benchmark print nowhere while it runs, as in
// a script whose output is redirected; the benchmark's own report comes
// afterwards.
#include <fcntl.h>
#include <unistd.h>

class QuietOutput {
public:
    QuietOutput() : saved_(dup(STDOUT_FILENO))
    {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput()
    {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietOutput(const QuietOutput &) = delete;
    QuietOutput &operator=(const QuietOutput &) = delete;

private:
    int saved_;
};
