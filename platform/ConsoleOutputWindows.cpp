// Standard output and standard error on Windows: a console gets the
// characters through WriteConsoleW, so the console's code page (932, 65001
// or any other) never changes them; a file or a pipe gets the UTF-8 bytes.
#include "platform/ConsoleOutput.h"

#include <QStringDecoder>

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace {

// WriteConsoleW's buffer is limited on older systems; this many characters
// a call always fit.
constexpr qsizetype kConsoleChunk = 8192;

HANDLE StandardHandle(int handle)
{
    switch (handle) {
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default: return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    }
}

bool Usable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool IsConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    return Usable(handle) && GetConsoleMode(handle, &mode) != 0;
}

// A file, a pipe or a device such as NUL: a window program started with
// its output redirected.
bool IsRedirected(HANDLE handle)
{
    return Usable(handle) && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

struct ConsoleOutput::System {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;
    // The console this device opened itself (CONOUT$ after attaching).
    bool ownHandle = false;
    // Keeps a character whose bytes arrive in two writes.
    QStringDecoder decoder{QStringDecoder::Utf8};
};

ConsoleOutput::ConsoleOutput(int handle, Reach reach) : system_(std::make_unique<System>())
{
    System &s = *system_;
    const HANDLE own = StandardHandle(handle);
    if (IsConsoleHandle(own)) {
        s.handle = own;
        s.console = true;
    } else if (reach == Reach::OwnHandle ? Usable(own) : IsRedirected(own)) {
        s.handle = own;
    } else if (reach == Reach::OwnHandleOrParentConsole && AttachConsole(ATTACH_PARENT_PROCESS)) {
        s.handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        s.ownHandle = Usable(s.handle);
        s.console = IsConsoleHandle(s.handle);
    }
    if (Usable(s.handle))
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ConsoleOutput::~ConsoleOutput()
{
    if (system_->ownHandle)
        CloseHandle(system_->handle);
}

bool ConsoleOutput::IsConsole() const
{
    return system_->console;
}

qint64 ConsoleOutput::writeData(const char *data, qint64 size)
{
    System &s = *system_;
    if (!s.console) {
        qint64 written = 0;
        while (written < size) {
            const DWORD step = DWORD(std::min<qint64>(size - written, 1 << 30));
            DWORD done = 0;
            if (!WriteFile(s.handle, data + written, step, &done, nullptr) || done == 0) {
                setErrorString(qt_error_string(int(GetLastError())));
                return written > 0 ? written : -1;
            }
            written += done;
        }
        return written;
    }

    const QString text = s.decoder.decode(QByteArrayView(data, size));
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype length = std::min(text.size() - at, kConsoleChunk);
        // A pair of surrogates stays in one call.
        if (at + length < text.size() && text.at(at + length - 1).isHighSurrogate())
            --length;
        DWORD done = 0;
        if (!WriteConsoleW(s.handle, reinterpret_cast<const wchar_t *>(text.utf16() + at), DWORD(length),
                           &done, nullptr)
            || done == 0) {
            setErrorString(qt_error_string(int(GetLastError())));
            return -1;
        }
        at += qsizetype(done);
    }
    return size;
}
