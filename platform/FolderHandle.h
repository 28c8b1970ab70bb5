#pragma once
// A folder held open, so that what is looked up, read, made and renamed in
// it is in that one folder, whatever happens to the path that led there.
#include "platform/FileIdentity.h"

#include <QString>

class FolderHandle {
public:
    // Opens the folder at path (links on the way followed, as the user
    // named it); IsOpen tells whether that worked.
    explicit FolderHandle(const QString &path);
    // What a folder made private turned out to be.
    enum class Found { Own, OthersCanChange, Failed };
    // Makes the folder name in parent (0700) unless something stands there,
    // then opens what stands there, never through a link, and looks at what
    // was opened: made first and looked at after, so that no folder another
    // user makes meanwhile is taken for the user's own. Open only when it is
    // a folder of the real user's that only the user may write (one others
    // may read is made 0700); OthersCanChange when it is another user's, or
    // others may write it.
    // Linux: mkdirat, openat(O_NOFOLLOW), then fstat of the handle.
    // Windows: by its path, with a protected access list of the user's.
    FolderHandle(const FolderHandle &parent, const QString &name, Found *found);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // The folder of a path and the name in it, as the file system walks the
    // path ("a/link/../x": the folder "a/link/.." and the name "x"), never
    // cleaned the way a string is: that would name another folder where a
    // link stands on the way. The folder is in the one form of paths.
    // Linux: split at the last "/".
    // Windows: split at the last "\" or "/" (or a drive's ":"), a root
    // keeping its separator ("C:\save1.fts": the folder "C:\").
    static QString FolderOf(const QString &path);
    static QString NameOf(const QString &path);

    bool IsOpen() const { return open_; }
    const QString &Path() const { return path_; }
    // The path of name in this folder, with the system's separator.
    QString PathOf(const QString &name) const;
    // The folder as it was opened.
    const FileIdentity &Identity() const { return identity_; }
    // What stands at name in the folder, never through a link.
    FileIdentity IdentityOf(const QString &name) const;
    // For the other pieces of the platform that work in the folder (Linux;
    // on Windows the folder is named by its path and this is -1).
    int Handle() const { return fd_; }

private:
    QString path_;
    bool open_ = false;
    int fd_ = -1;
    FileIdentity identity_;
};
