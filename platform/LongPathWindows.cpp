// Long paths for the wide-character calls: the \\?\ prefix on a full path.
#include "platform/LongPath.h"

#include <QDir>
#include <QFileInfo>

std::wstring LongPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\")))
        return native.toStdWString();
    // \\?\ turns off the system's own clean-up of the path: it is made whole
    // and clean above.
    if (native.startsWith(QLatin1String("\\\\")))
        native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
    else
        native = QStringLiteral("\\\\?\\") + native;
    return native.toStdWString();
}
