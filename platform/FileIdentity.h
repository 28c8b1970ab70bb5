#pragma once
// What stands at a path, as the file system tells it without following a link
// there: the kind of thing, its device and inode, size and times. It tells
// whether a file is still the one the program saw, and reads a file only
// when it is a plain one, never through a link.
// Linux: lstat(2)/fstat(2) for device and inode; the history's place checked
// by owners and modes as ssh checks a home; realpath(3) for a save's key.
// Windows: a handle opened with FILE_FLAG_OPEN_REPARSE_POINT and
// GetFileInformationByHandle (volume serial number and file index); private
// folders by a protected access list for the user and SYSTEM alone.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct FileIdentity {
    enum class Kind { Missing, Regular, Link, Folder, Other };
    Kind kind = Kind::Missing;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint32 owner = 0;
    quint32 group = 0;
    quint32 mode = 0; // the permission bits

    // The same file: same kind, device and inode.
    bool SameFileAs(const FileIdentity &other) const
    {
        return kind == other.kind && device == other.device && inode == other.inode;
    }
    // The same file, and nothing shows that its content changed.
    bool LooksUnchangedFrom(const FileIdentity &other) const
    {
        return SameFileAs(other) && size == other.size && modifiedNs == other.modifiedNs
               && changedNs == other.changedNs;
    }
};

// Whether identity is a regular file of the real user's that no one else
// may read or write.
bool OwnAndPrivate(const FileIdentity &identity);

// What stands at path itself (a link is a link, not what it points to).
FileIdentity IdentityAt(const QString &path);

// What the open file handle is.
FileIdentity IdentityOfHandle(int handle);

// What stands at name in the open folder handle itself, never through a link.
FileIdentity IdentityAtIn(int folderHandle, const QString &name);

// The extended attribute name of the file at path itself, never through a
// link; nothing where it has none, or the file system keeps none.
std::optional<QByteArray> ExtendedAttributeAt(const QString &path, const char *name);

// The whole content of the regular file at path, never read through a link,
// and what was read (its identity as opened). Nothing when path is no
// regular file or cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString &path, FileIdentity *identity = nullptr);

// Whether the real user (not the effective one) may write the file at path.
bool UserMayWrite(const QString &path);

// Whether the real user may make new files in folder.
bool UserMayCreateIn(const QString &folder);

// Makes folder and every missing folder above it, each new one 0700, and
// gives folder itself mode 0700. False unless folder then is a real folder
// (no link) of this user's with that mode.
bool MakePrivateFolder(const QString &folder);

// The first folder on the way from the top down to folder (each one that
// exists, links resolved) that another user could change: owned by someone
// other than the real user or root, or writable by group or others unless
// it is a root-owned sticky folder. "" when none is; a folder that cannot
// be looked at is named too.
QString FolderOthersCanChange(const QString &folder);

// Whether folder is a real folder (no link) of the real user's that no one
// else may write.
bool IsOwnFolder(const QString &folder);

// A regular file in a folder, as the folder lists it.
struct FolderEntry {
    QString name; // never holds a '/'
    FileIdentity identity;
};
// The regular files in folder (never through a link) that are the real
// user's own and that no one else may read or write.
QList<FolderEntry> OwnPrivateFilesIn(const QString &folder);

// The path with every link and ".." resolved against the file system; for
// a file that does not exist, its resolved folder and its name. "" when not
// even the folder exists.
QString ResolvedPath(const QString &path);
