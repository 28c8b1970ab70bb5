// The one writer's steps that are the same on every system.
#include "platform/FileWriter.h"

#include "platform/FolderHandle.h"

#include <QFile>

// The constructors and the destructor live in each system's part, where its
// state is complete.

QByteArray FileWriter::nameIn(const QString &destination)
{
    return QFile::encodeName(FolderHandle::NameOf(destination));
}

bool FileWriter::fail(Failure failure, SystemError error)
{
    failure_ = failure;
    error_ = error;
    discard();
    return false;
}

FileWriter::Failure FileWriter::Replace(const QString &destination, const QByteArray &bytes,
                                        SystemError *error)
{
    FileWriter writer(destination);
    if (writer.Open() && writer.Write(bytes))
        writer.Commit();
    if (error != nullptr)
        *error = writer.LastSystemError();
    return writer.LastFailure();
}
