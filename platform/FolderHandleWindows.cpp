// A folder on Windows, named by its path: what is looked up in it is looked
// up by path, never through a reparse point at the name.
#include "platform/FolderHandle.h"

#include "platform/PathForm.h"

#include <algorithm>

namespace {

// Where the last name of a path begins: after its last "\" or "/", or
// after the drive of "C:save1.fts".
qsizetype NameStart(const QString &path)
{
    qsizetype start = path.size();
    while (start > 0 && !IsPathSeparator(path.at(start - 1)) && !(start == 2 && path.at(1) == u':'))
        --start;
    return start;
}

} // namespace

FolderHandle::FolderHandle(const QString &path) : path_(path)
{
    if (path.isEmpty())
        return;
    identity_ = IdentityAt(path);
    open_ = identity_.kind == FileIdentity::Kind::Folder;
}

FolderHandle::FolderHandle(const FolderHandle &parent, const QString &name, Found *found)
    : path_(parent.Path() + u'/' + name)
{
    *found = Found::Failed;
    if (!parent.IsOpen() || name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return;
    if (!MakePrivateFolder(path_)) {
        if (IdentityAt(path_).kind != FileIdentity::Kind::Missing && !IsOwnFolder(path_))
            *found = Found::OthersCanChange;
        return;
    }
    identity_ = IdentityAt(path_);
    open_ = identity_.kind == FileIdentity::Kind::Folder;
    if (open_)
        *found = Found::Own;
}

FolderHandle::~FolderHandle() = default;

FileIdentity FolderHandle::IdentityOf(const QString &name) const
{
    if (!open_ || name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return {};
    return IdentityAt(PathOf(name));
}

QString FolderHandle::PathOf(const QString &name) const
{
    // A root ("C:\") ends in its separator already.
    if (!path_.isEmpty() && IsPathSeparator(path_.back()))
        return path_ + name;
    return path_ + u'\\' + name;
}

QString FolderHandle::FolderOf(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString full = FullPathForm(path);
    const qsizetype start = NameStart(full);
    // The separator before the name goes, but a root keeps its own: "C:\"
    // is the top of the drive, "C:" its current folder.
    const QString folder = full.left(std::max<qsizetype>(start - 1, 0));
    if (folder.isEmpty() || folder.endsWith(u':') || start == 0)
        return full.left(start);
    return folder;
}

QString FolderHandle::NameOf(const QString &path)
{
    return path.mid(NameStart(path));
}
