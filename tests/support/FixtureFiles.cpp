// Reading and writing fixture files.
#include "FixtureFiles.h"

#include <QFile>

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    // Asked first, because a missing file would fail to open too and then read as "<unreadable>".
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Without the flush, bytes still in Qt's buffer could fail to be written after true was
    // returned.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush();
}
