#pragma once
// A regular file opened for reading "without sharing": it fails to open
// while another program holds it so, and nobody else takes it so, or writes
// it, while it is open.
// Linux: an exclusive, non-blocking flock(2) held while the file is open.
// Windows: CreateFileW with FILE_SHARE_READ alone, so other readers may
// share it but no writer.
#include <QFile>
#include <QString>

class ExclusiveFile {
public:
    explicit ExclusiveFile(const QString &path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile &) = delete;
    ExclusiveFile &operator=(const ExclusiveFile &) = delete;

    // Opens an existing regular file for reading and takes the lock.
    bool OpenForReading();
    QFile &File() { return file_; }
    void Close();

private:
    QFile file_;
};
