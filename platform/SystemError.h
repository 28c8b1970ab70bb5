#pragma once
// The system's reason for a failed call, taken from the call that failed and
// carried with the failure up to the text that names it, so that nobody reads
// errno later or guesses the cause from the disk.
// Linux: the call's errno.
// Windows: the call's GetLastError(), translated to the errno number that
// names the same reason (0 for one without such a number).
#include <QString>

class SystemError {
public:
    SystemError() = default;
    explicit SystemError(int code) : code_(code) {}

    // The reason of the system call that failed just now, on this thread.
    static SystemError Last();

    // An errno number; 0 when the failure had no reason from the system.
    int Code() const { return code_; }
    bool IsSet() const { return code_ != 0; }
    // The reason in words ("Permission denied"); "" for none.
    QString Text() const;

    bool operator==(const SystemError &) const = default;

private:
    int code_ = 0;
};
