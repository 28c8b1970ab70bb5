#pragma once
// A file opened for reading without sharing.
#include <QFile>
#include <QString>

// A file opened for reading "without sharing": an exclusive, non-blocking
// flock(2) is held while the file is open, so a file that another process
// holds locked fails to open, and nobody else locks it while it is read.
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
    bool locked_ = false;
};
