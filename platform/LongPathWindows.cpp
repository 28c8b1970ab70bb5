// Long paths for the wide-character calls: the \\?\ prefix on a full path.
#include "platform/LongPath.h"

#include "platform/PathForm.h"

std::wstring LongPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    // \\?\ turns off the system's own clean-up of the path, so it goes only
    // in front of the path the system itself made full.
    QString full = FullPathForm(path);
    if (full.startsWith(QLatin1String("\\\\?\\")) || full.startsWith(QLatin1String("\\\\.\\")))
        return full.toStdWString();
    if (full.startsWith(QLatin1String("\\\\")))
        full = QStringLiteral("\\\\?\\UNC\\") + full.mid(2);
    else
        full = QStringLiteral("\\\\?\\") + full;
    return full.toStdWString();
}
