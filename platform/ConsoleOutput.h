#pragma once
// Text for standard output or standard error, as the place behind the
// handle reads it.
#include <QIODevice>

#include <memory>

// A write-only device over standard output (1) or standard error (2) that
// takes UTF-8 and gives every kind of place correct text: a file or a pipe
// gets the UTF-8 bytes as they are, a console the characters themselves.
// Linux: the bytes go to the handle unchanged; a terminal reads UTF-8.
// Windows: a console is written with WriteConsoleW, whatever its code page;
// a file or a pipe gets the UTF-8 bytes (LF stays LF, as on Linux).
class ConsoleOutput : public QIODevice {
public:
    enum class Reach {
        // The process's own handle, as a console program has it.
        OwnHandle,
        // A window program's: the handle when it leads to a file, a pipe, a
        // device (NUL) or a console, else the console of the program that
        // started this one (Windows: AttachConsole(ATTACH_PARENT_PROCESS)).
        // Not open when there is neither, as for a start from a shortcut.
        OwnHandleOrParentConsole,
    };

    // Opens for writing at once; isOpen() tells whether a place was found.
    explicit ConsoleOutput(int handle, Reach reach = Reach::OwnHandle);
    ~ConsoleOutput() override;
    ConsoleOutput(const ConsoleOutput &) = delete;
    ConsoleOutput &operator=(const ConsoleOutput &) = delete;

    bool isSequential() const override { return true; }
    // True when the handle leads to a console that is written character by
    // character (Windows only).
    bool IsConsole() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct System;
    std::unique_ptr<System> system_;
};
