// Copying and deleting whole files for the backup copier.
#include "platform/FileCopy.h"

#include "platform/FileReader.h"
#include "platform/FileWriter.h"

#include <QFile>

bool CopyFileReplacing(const QString &source, const QString &destination, SystemError *error)
{
    if (error != nullptr)
        *error = SystemError();
    if (source.isEmpty() || destination.isEmpty())
        return false;
    // Never read through a link, like every other reader of a file in pieces.
    FileReader in(source);
    if (!in.IsOpen())
        return false;
    FileWriter out(destination);
    out.TakeModeFrom(source);
    const bool copied = out.Open() && in.ReadPieces([&](const char *data, qint64 size) {
        return out.Write(data, size);
    }) && out.Commit();
    if (error != nullptr)
        *error = out.LastSystemError();
    return copied;
}

bool DeleteFileAt(const QString &path)
{
    return !path.isEmpty() && QFile::remove(path);
}
