// The one writer's steps that are the same on every system.
#include "platform/FileWriter.h"

#include "platform/FolderHandle.h"

#include <QFile>

// Only the destination and its name are noted on construction; the temporary file appears in Open,
// and a failure or the destructor discards it unless committed.
FileWriter::FileWriter(QString destination) : destination_(std::move(destination))
{
    name_ = QFile::encodeName(FolderHandle::NameOf(destination_));
}

// Keeps a pointer to folder, not a copy, so folder must still exist when Open uses it.
FileWriter::FileWriter(const FolderHandle &folder, const QString &name)
    : destination_(folder.Path() + u'/' + name), folder_(&folder), name_(QFile::encodeName(name))
{}

FileWriter::~FileWriter()
{
    // Goes before releaseFolder, since on Linux the temporary name is unlinked through the
    // folder's descriptor.
    discard();
    releaseFolder();
}

bool FileWriter::fail(Failure failure)
{
    failure_ = failure;
    discard();
    return false;
}

FileWriter::Failure FileWriter::Replace(const QString &destination, const QByteArray &bytes)
{
    FileWriter writer(destination);
    // Commit's result can be dropped: its failures are kept in failure_, returned below.
    if (writer.Open() && writer.Write(bytes))
        writer.Commit();
    return writer.LastFailure();
}
