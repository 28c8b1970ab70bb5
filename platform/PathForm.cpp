// The shown form of a path, the same rule on every system.
#include "platform/PathForm.h"

#include <QDir>

QString ShownPath(const QString &path)
{
    // Qt's native separators: "\" on Windows, nothing changed on Linux.
    return QDir::toNativeSeparators(path);
}
