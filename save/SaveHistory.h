#pragma once
// The history of earlier versions: before every write of a save, its content
// as it is on disk is kept in $XDG_DATA_HOME/korvane/history/ (by default
// ~/.local/share/korvane/history/), one folder per save file, one file per
// version named by its UTC time, "YYYYMMDDTHHMMSS.mmmZ.fts" ("-2", "-3" ...
// before ".fts" for two in the same millisecond). Folders 0700, files 0600.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ContentHash;
struct FileIdentity;
struct FolderEntry;
class FileReader;
class FileWriter;
class VersionKeeper;

struct SaveVersion {
    QString name;   // "20261220T130501.123Z.fts": what the command-line tool calls a version
    QString path;   // where the version's file is
    QDateTime time; // UTC
    qint64 size = 0;
    // Its content no longer matches its record (told only by a listing that
    // checks content): not put back unless asked for all the same.
    bool damaged = false;
};

class SaveHistory {
public:
    // The history of the save at savePath, keyed by its path with links and
    // ".." resolved (two saves of the same name in different folders never
    // share a history, one save reached two ways has one).
    explicit SaveHistory(const QString &savePath);

    // $XDG_DATA_HOME/korvane/history, or ~/.local/share/korvane/history.
    static QString RootFolder();
    // $XDG_DATA_HOME, or ~/.local/share.
    static QString DataFolder();
    // This save's folder inside it (it records the save's full path).
    QString Folder() const;

    // Every kept version, oldest first: only the user's own private files,
    // in a place no other user can change (else none, and Problem() says
    // why). With checkContent each is read and damaged set.
    QList<SaveVersion> Versions(bool checkContent = false) const;
    // A version's content; nothing for a damaged one unless evenDamaged.
    std::optional<QByteArray> Read(const QString &versionName, bool evenDamaged = false) const;
    bool IsDamaged(const QString &versionName) const;

    // The versions among a folder's files, oldest first, each inside folder.
    static QList<SaveVersion> ListVersions(const QString &folder, const QList<FolderEntry> &files);

    // Starts keeping size bytes that come piece by piece (the save read once
    // for its .BAK and its history copy) as the newest version, unless they
    // equal the newest kept one; then the bound applies: the first version
    // and the newest always stay, and as many of the newest others as fit in
    // 20 versions and 256 MiB together. Nothing where no history can be made
    // (then Problem() may tell why). The bound never removes the
    // version named restored (the one being put back), nor, before the new
    // version is in place, the newest: the history may then be one over its
    // bound until the next write.
    std::unique_ptr<VersionKeeper> StartKeeping(qint64 size, const QString &restored = QString()) const;

    // Why the last StartKeeping found no usable place, naming the folder;
    // "" when the place was fine (the disk may still be full).
    QString Problem() const { return problem_; }

    // A version's record, kept in its extended attribute: the key and the
    // hash of its content (16 bytes, the last 8 its size) and the file it was
    // written as (device, inode, time of its last write).
    struct Record {
        quint64 key = 0;
        QByteArray hash;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = 0;
    };
    static QByteArray RecordFor(quint64 key, const QByteArray &hash, const FileIdentity &file);
    // The record an attribute holds, when it is one whose own check holds;
    // with file, only while it is that file's as the file is now.
    static std::optional<Record> ParseRecord(const QByteArray &attribute, const FileIdentity *file);

    // The message for a history place that another user can change.
    static QString UnsafeText(const QString &folder);

private:
    static QString folderFor(const QString &path);
    // Whether the place is safe and this save's folder is there, recording
    // this save (forWriting: made where missing), with problem_ set when
    // the place is at fault.
    bool placeIsUsable(bool forWriting) const;
    void takeOver() const;

    QString lexicalPath_;
    QString savePath_;
    mutable QString problem_;
};

// A version being kept while its bytes come piece by piece. Each version
// carries a keyed hash of its content where the file system keeps extended
// attributes, so that telling new bytes from the newest version reads
// nothing; where that is missing, or stale (the file changed since), the
// newest version itself is read for the comparison.
class VersionKeeper {
public:
    ~VersionKeeper();
    VersionKeeper(const VersionKeeper &) = delete;
    VersionKeeper &operator=(const VersionKeeper &) = delete;

    // The next bytes. False once the version can no longer be kept (the
    // rest is not needed, and Finish fails).
    bool Add(const char *data, qint64 size);
    // After the last bytes: unless they equal the newest kept version, puts
    // them in place as the newest one, flushed to disk, then applies the
    // bound. True when the newest version holds them.
    bool Finish();
    // After a Finish that was true: whether the newest version, read back
    // from the file, holds exactly the bytes added.
    bool ReadBackEqual() const;

private:
    friend class SaveHistory;
    explicit VersionKeeper(const SaveHistory &history);

    SaveHistory history_;
    QList<SaveVersion> versions_; // as they were at the start, oldest first
    QString restored_;            // never removed by the bound
    quint64 key_ = 0;
    std::unique_ptr<ContentHash> hash_;
    // The newest version's hash under key_, when it has a record that holds.
    std::optional<QByteArray> newestHash_;
    // Else the newest version itself, while its bytes equal those added.
    std::unique_ptr<FileReader> newest_;
    QByteArray newestPiece_;
    std::unique_ptr<FileWriter> writer_; // the new version, while it can be written
    QString path_;
    bool failed_ = false;
    QString keptPath_;
    QByteArray kept_; // the hash of what was kept
    bool wrote_ = false;
};
