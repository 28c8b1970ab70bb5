#pragma once
// The history of earlier versions: before every write of a save, its content
// as it is on disk is kept in $XDG_DATA_HOME/korvane/history/ (by default
// ~/.local/share/korvane/history/), one folder per save file, one file per
// version named by its UTC time, "YYYYMMDDTHHMMSS.mmmZ.fts" ("-2", "-3" ...
// before ".fts" for two in the same millisecond). Folders 0700, files 0600.
#include "platform/FileIdentity.h"
#include "save/ChangedBytes.h"
#include "save/SaveVersion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FolderHandle;
struct FolderEntry;
class VersionKeeper;

class SaveHistory {
public:
    // Opens the history of the save at savePath, keyed by its path with links and
    // ".." resolved (two saves of the same name in different folders never
    // share a history, one save reached two ways has one). Changes nothing
    // on disk: a folder kept under the old key (the path as written) is taken
    // over by the first StartKeeping, that is by a write.
    explicit SaveHistory(const QString &savePath);

    // Returns $XDG_DATA_HOME/korvane/history, or ~/.local/share/korvane/history.
    static QString RootFolder();
    // Returns $XDG_DATA_HOME, or ~/.local/share.
    static QString DataFolder();
    // Returns this save's folder inside it (the folder records the save's full path).
    QString Folder() const;

    // Lists every kept version, oldest first: only the user's own private
    // files, in a place no other user can change (else none, and Problem()
    // says why). With checkContent it reads each and sets damaged.
    QList<SaveVersion> Versions(bool checkContent = false) const;
    // Returns a version's content; nothing for a damaged one unless evenDamaged.
    std::optional<QByteArray> Read(const QString &versionName, bool evenDamaged = false) const;
    bool IsDamaged(const QString &versionName) const;

    // Lists the versions among a folder's files, oldest first, each inside folder.
    static QList<SaveVersion> ListVersions(const QString &folder, const QList<FolderEntry> &files);

    // Starts keeping size bytes that come piece by piece (the save read once
    // for its .BAK and its history copy) as the newest version, unless they
    // equal the newest kept one; then the bound applies: the first version
    // and the newest always stay, and as many of the newest others as fit in
    // 20 versions and 256 MiB together. It returns nothing where no history can
    // be made (then Problem() may tell why). The bound never removes the
    // version named restored (the one being put back), nor, before the new
    // version is in place, the newest: the history may then be one over its
    // bound until the next write. Makes the history's folders where they are
    // missing, so it is no const look.
    std::unique_ptr<VersionKeeper> StartKeeping(qint64 size, const QString &restored = QString());

    // Returns why the place of this save's versions cannot be used as it is now,
    // naming the folder at fault; "" when nothing in the place is at fault
    // (a missing folder is made by the next StartKeeping, and the disk may
    // still be full).
    QString Problem() const;

    // Holds a version's record: the hash of its content (ContentHash, 16
    // bytes), the file it was kept as (device, inode, size, times), and what
    // came after it: the next version, or the save as the last write left it
    // (its file then), with the exact bytes in which they differ. All
    // records of a save's versions stand in one file, "records", in its
    // folder, written only by a write of that save; changes that outgrow the
    // record stand in a file beside the version, named in it by their hash.
    struct Record {
        QString name; // the version's
        QByteArray hash;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        // Names what came after: a version's name, kToSave, or "" where it is not known.
        QString nextName;
        // Holds the changes to it, encoded (ChangedBytes::Encoded), or, where
        // they outgrow the record, the hash of the file beside the version that holds them.
        QByteArray changes;
        QByteArray changesFileHash;
        // Holds the save's file as the write left it, after kToSave (Kind::Missing when not known).
        FileIdentity became;
        // Whether the record tells the file as it is now: the same device,
        // inode, size and times, so its hash may stand for its content.
        bool HoldsFor(const FileIdentity &file) const;
    };
    // Names the save itself as what came after a version.
    static const QString kToSave;
    // The records file's formats: the first knew no changes; it is read, and
    // a write turns it into the newest.
    static constexpr int kRecordsFormat = 2;
    static constexpr int kFirstRecordsFormat = 1;
    // Changes up to this many encoded bytes stand in the record itself:
    // every field of every slot changed at once (224 bytes, about 680
    // encoded), the most a write of this program changes, fits, so only
    // another program's larger changes go beside the version, and the
    // records file stays a few dozen KiB for 20 versions.
    static constexpr qsizetype kChangesInRecord = 1024;
    static Record RecordFor(const QString &name, const QByteArray &hash, const FileIdentity &file);
    // Returns the content of the records file for records, with its own
    // check, in the newest format or (for tests of old files) the first.
    static QByteArray RecordsText(const QList<Record> &records, int format = kRecordsFormat);
    // Returns the records a records file holds when its own check holds and
    // its format is known; nothing else is believed. format receives the format it was in.
    static std::optional<QList<Record>> ParseRecords(const QByteArray &text, int *format = nullptr);
    // Returns the records of this save's versions as its folder holds them
    // (none where the place or the records file is not believed). Reads, changes nothing.
    QList<Record> Records() const;
    // Returns Versions() and sets records to Records(), looking at the place once.
    QList<SaveVersion> VersionsAndRecords(QList<Record> &records) const;
    // Returns the changes a record holds to what came after its version,
    // from the record or the file beside the version; nothing where they are
    // not known or that file does not match.
    std::optional<ChangedBytes> ChangesOf(const Record &record) const;
    // Returns the save's path as the history keys it, links resolved.
    QString SavePath() const { return savePath_; }

    // Returns the message for a history place that another user can change.
    static QString UnsafeText(const QString &folder);

private:
    friend class VersionKeeper;

    // Holds what a look at the place finds: whether it is safe and this
    // save's folder there records this save, and else what is at fault.
    struct Place {
        bool usable = false;
        QString problem;
    };
    // Looks at the place and changes nothing.
    Place lookAtPlace() const;
    // Makes what is missing of the place (private folders, the record of
    // the save's path) and takes over a folder of the old key; true when
    // the place is then usable.
    bool makePlace();
    // Renames a folder made under the old key (the path as written) into
    // this save's place, once, where the place is safe and the path the
    // folder records names this save itself (device and inode), not a link.
    void takeOver();
    static QString folderFor(const QString &path);

    // The keeper of a new version shares these pieces of the history.
    // Returns the records of the versions in folder: none where its records
    // file is missing, not the user's own and private, or not believed.
    static QList<Record> recordsIn(const QString &folder);
    static const Record *recordNamed(const QList<Record> &records, const QString &name);
    // Returns the name of the file beside a version that holds changes outgrowing its record.
    static QString changesFileOf(const QString &versionName);
    // Replaces folder's records file by records (made in held, the folder
    // a write holds open, where given); a failure leaves the versions only
    // slower to compare with. It does not wait for the disk: a records file
    // that a crash cut or lost is only not believed, and the versions are
    // then read.
    static void writeRecords(const QString &folder, const QList<Record> &records,
                             const FolderHandle *held = nullptr);
    // Returns the hash of the file at path; nothing when it cannot be read whole.
    static std::optional<QByteArray> hashOfFile(const QString &path);
    // Whether the version at path has a record that its content no longer
    // matches: it is read and hashed, whatever its times say.
    static bool isDamagedAt(const QString &path, const QList<Record> &records);
    // Returns the number of a version's name: 1 without a suffix, 2 for "-2" ...;
    // nothing for a name that is no version's.
    static std::optional<int> numberOf(const QString &name);
    // Returns the name of the version kept at time, with its number.
    static QString nameOf(const QDateTime &time, int number);
    // Removes what the bound leaves no room for from versions (oldest
    // first), with a version of pendingSize bytes about to be kept (none for
    // -1); the first and those named in kept always stay. Returns the
    // versions still there, oldest first.
    static QList<SaveVersion> applyBound(const QList<SaveVersion> &versions, qint64 pendingSize,
                                         const QStringList &kept);

    QString lexicalPath_;
    QString savePath_;
    // This save's folder as makePlace made and opened it: new versions are
    // made in it, whatever its path leads to meanwhile.
    std::shared_ptr<const FolderHandle> place_;
};
