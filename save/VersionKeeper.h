#pragma once
// Keeps one new version in a save's history.
#include "platform/FileIdentity.h"
#include "platform/SystemError.h"
#include "save/ChangedBytes.h"
#include "save/SaveHistory.h"
#include "save/SaveVersion.h"

#include <QByteArray>
#include <QDateTime>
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
    // Tells, before the first Add, what the write puts in place of these
    // bytes (written, looked at until Finish, never kept) and the save's
    // file as opened for them (source), so that the records keep the exact
    // changes from each version to what came after it.
    void Precedes(const QByteArray &written, const FileIdentity &source);
    // After the write: records the save's file as it left it (became; none
    // when nothing was written), with the changes to it from the newest
    // version; changedSince, when given, holds what was written where it
    // may differ from what Precedes was given. Writes the records once; a
    // keeper destroyed without it writes them as if nothing had been written.
    void Conclude(const FileIdentity *became, const QByteArray *changedSince = nullptr);
    // The system's reason why the new version could not be made or written
    // (a full disk, say); none while it could, or where nothing reported one.
    SystemError LastSystemError() const { return error_; }

private:
    friend class SaveHistory;
    // Prepares the keeping of size bytes in history's place, which is usable.
    VersionKeeper(const SaveHistory &history, qint64 size, const QString &restored);
    // Gives up the new version's file, keeping the system's reason.
    void dropWriter();
    // Writes the records of the versions now kept, with added among them,
    // and what came after each (became: the save's file the write left).
    void keepRecords(const std::optional<SaveHistory::Record> &added, const FileIdentity *became);
    // Sets what came after record's version: next and the changes to it
    // (none when they are not known), beside the version where they outgrow the record.
    void setNext(SaveHistory::Record &record, const QString &next,
                 const std::optional<ChangedBytes> &changes) const;
    // Feeds the bytes at offset of this content to the changes being gathered.
    void gatherChanges(const char *data, qint64 size, qint64 offset);

    SaveHistory history_;
    QString folder_;                     // the history's folder of this save
    QList<FolderEntry> files_;           // its files as they were at the start
    QList<SaveVersion> versions_;        // as they were at the start, oldest first
    QList<SaveVersion> now_;             // as the bound and the new version left them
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
    QDateTime time_; // the new version's, as its name gives it
    bool failed_ = false;
    QString keptPath_;
    QByteArray kept_; // the hash of what was kept
    bool wrote_ = false;
    SystemError error_;
    // What the write puts in place of these bytes, and the changes to it.
    const QByteArray *written_ = nullptr;
    std::optional<ChangedBytes::Builder> toWritten_;
    // Whether the newest version's record leads to these bytes: the save was
    // the file the last write left. Else the newest is read beside them for
    // the changes from it, where its record holds.
    bool newestLeadsHere_ = false;
    std::unique_ptr<FileReader> fromNewest_;
    std::optional<ChangedBytes::Builder> fromNewestChanges_;
    QByteArray fromNewestPiece_;
    qint64 added_ = 0;
    // Holds the record of a kept version until Conclude writes the records.
    std::optional<SaveHistory::Record> pendingRecord_;
    bool recordsPending_ = false;
};
