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
class FileReader;
class FileWriter;
class VersionKeeper;

struct SaveVersion {
    QString name;   // "20261220T130501.123Z.fts": what the command-line tool calls a version
    QString path;   // where the version's file is
    QDateTime time; // UTC
    qint64 size = 0;
};

class SaveHistory {
public:
    // The history of the save at savePath (made absolute; two saves of the
    // same name in different folders never share a history).
    explicit SaveHistory(const QString &savePath);

    // $XDG_DATA_HOME/korvane/history, or ~/.local/share/korvane/history.
    static QString RootFolder();
    // This save's folder inside it (it records the save's full path).
    QString Folder() const;

    // Every kept version, oldest first.
    QList<SaveVersion> Versions() const;
    std::optional<QByteArray> Read(const QString &versionName) const;

    // Starts keeping size bytes that come piece by piece (the save read once
    // for its .BAK and its history copy) as the newest version, unless they
    // equal the newest kept one; then the bound applies: the first version
    // and the newest always stay, and as many of the newest others as fit in
    // 20 versions and 256 MiB together. Nothing where no history can be made.
    std::unique_ptr<VersionKeeper> StartKeeping(qint64 size) const;

private:
    QString savePath_;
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
