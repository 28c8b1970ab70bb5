#pragma once
// Keeps one new version in a save's history.
#include "platform/SystemError.h"
#include "save/SaveHistory.h"
#include "save/SaveVersion.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ContentHash;
class FileReader;
class FileWriter;

// Keeps a version while its bytes come piece by piece. Each version has a
// record in its folder's records file, the hash of its content, so that
// telling new bytes from the newest version reads nothing; where that is
// missing, or does not hold (the file changed since), the newest version
// itself is read for the comparison. Only this write changes the records.
class VersionKeeper {
public:
    ~VersionKeeper();
    VersionKeeper(const VersionKeeper &) = delete;
    VersionKeeper &operator=(const VersionKeeper &) = delete;

    // Takes the next bytes. Returns false once the version can no longer be
    // kept (the rest is not needed, and Finish fails).
    bool Add(const char *data, qint64 size);
    // After the last bytes: unless they equal the newest kept version, puts
    // them in place as the newest one, flushed to disk, then applies the
    // bound. True when the newest version holds them.
    bool Finish();
    // Tells, after a Finish that was true, whether the newest version, read
    // back from the file, holds exactly the bytes added.
    bool ReadBackEqual() const;
    // Returns where the newest version is, after a Finish that was true.
    QString KeptPath() const { return keptPath_; }
    // Returns the newest version's bytes while they are exactly those added.
    std::optional<QByteArray> ReadKept() const;
    // The system's reason why the new version could not be made or written
    // (a full disk, say); none while it could, or where nothing reported one.
    SystemError LastSystemError() const { return error_; }

private:
    friend class SaveHistory;
    // Prepares the keeping of size bytes in history's place, which is usable.
    VersionKeeper(const SaveHistory &history, qint64 size, const QString &restored);
    // Gives up the new version's file, keeping the system's reason.
    void dropWriter();
    // Writes the records of the versions now kept, with added among them.
    void keepRecords(const std::optional<SaveHistory::Record> &added);

    SaveHistory history_;
    QList<SaveVersion> versions_;        // as they were at the start, oldest first
    QString restored_;                   // never removed by the bound
    QList<SaveHistory::Record> records_; // as they were at the start
    std::unique_ptr<ContentHash> hash_;
    // Holds the newest version's hash, when it has a record that holds.
    std::optional<QByteArray> newestHash_;
    // Otherwise reads the newest version itself, while its bytes equal those added.
    std::unique_ptr<FileReader> newest_;
    QByteArray newestPiece_;
    std::unique_ptr<FileWriter> writer_; // the new version, while it can be written
    QString path_;
    bool failed_ = false;
    QString keptPath_;
    QByteArray kept_; // the hash of what was kept
    bool wrote_ = false;
    SystemError error_;
};
