// Copying and deleting whole files for the backup copier.
#include "platform/FileCopy.h"

#include "platform/FileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

bool CopyFileReplacing(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty() || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;

    FileWriter out(destination);
    out.TakeModeFrom(source);
    if (!out.Open())
        return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 got = in.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.Write(buffer.data(), got))
            return false;
    }
    return out.Commit();
}

bool DeleteFileAt(const QString &path)
{
    return !path.isEmpty() && QFile::remove(path);
}
