// The folder handle's path rules, the same on every system.
#include "platform/FolderHandle.h"

#include <QDir>

QString FolderHandle::FolderOf(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    const qsizetype slash = absolute.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

QString FolderHandle::NameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}
