// Standard output and standard error on Linux: the bytes, unchanged.
#include "platform/ConsoleOutput.h"

#include <cerrno>
#include <unistd.h>

// Passes bytes straight to a file descriptor with write(2); the constructor opens the device, and
// the descriptor is never closed here.
struct ConsoleOutput::System {
    int handle = -1;
};

ConsoleOutput::ConsoleOutput(int handle, Reach) : system_(std::make_unique<System>())
{
    system_->handle = handle;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ConsoleOutput::~ConsoleOutput() = default;

bool ConsoleOutput::IsConsole() const
{
    return false;
}

qint64 ConsoleOutput::writeData(const char *data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t step = ::write(system_->handle, data + written, size_t(size - written));
        // A signal came before any byte was taken, so the same piece is tried again.
        if (step < 0 && errno == EINTR)
            continue;
        // A failure after 4 of 10 bytes returns 4; -1 means that nothing went out.
        if (step <= 0) {
            setErrorString(qt_error_string(errno));
            return written > 0 ? written : -1;
        }
        written += step;
    }
    return written;
}
