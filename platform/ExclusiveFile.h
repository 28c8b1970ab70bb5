#pragma once
// A regular file opened for reading "without sharing": it fails to open
// while another program holds it so, and nobody else takes it so, or writes
// it, while it is open.
// Linux: an exclusive, non-blocking flock(2) held while the file is open;
// a lock that only other users' processes hold is passed over (any reader
// may take one), and the file is then read without the lock.
// Windows: CreateFileW with FILE_SHARE_READ alone, so other readers may
// share it but no writer.
#include "platform/SystemError.h"

#include <QFile>
#include <QString>

class ExclusiveFile {
public:
    explicit ExclusiveFile(const QString &path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile &) = delete;
    ExclusiveFile &operator=(const ExclusiveFile &) = delete;

    // Why an open failed: the file could not be opened, is no regular file,
    // or another program holds it without sharing.
    enum class Refusal { None, Open, NotRegular, Held };

    // Opens an existing regular file for reading and takes the lock.
    bool OpenForReading();
    // Tells why the last OpenForReading failed, with the system's reason
    // from the call that failed (EISDIR for a folder).
    Refusal LastRefusal() const { return refusal_; }
    SystemError LastSystemError() const { return error_; }
    QFile &File() { return file_; }
    void Close();

private:
    bool refuse(Refusal refusal, SystemError error);

    QFile file_;
    Refusal refusal_ = Refusal::None;
    SystemError error_;
};
