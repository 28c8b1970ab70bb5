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

FolderHandle::~FolderHandle() = default;

FileIdentity FolderHandle::IdentityOf(const QString &name) const
{
    if (!open_ || name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return {};
    return IdentityAt(path_ + u'/' + name);
}
