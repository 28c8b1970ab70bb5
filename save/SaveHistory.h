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

#include <optional>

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

    // Keeps bytes as the newest version, unless they equal the newest kept
    // one, then applies the bound: the first version and the newest always
    // stay, and as many of the newest others as fit in 20 versions and
    // 256 MiB together. True only when the bytes are on disk in the history
    // (newly, or already as the newest) and read back equal.
    bool Keep(const QByteArray &bytes);

private:
    QString savePath_;
};
