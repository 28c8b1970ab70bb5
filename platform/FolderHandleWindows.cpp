// A folder on Windows, named by its path: what is looked up in it is looked
// up by path, never through a reparse point at the name.
#include "platform/FolderHandle.h"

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
    return IdentityAt(path_ + u'/' + name);
}
