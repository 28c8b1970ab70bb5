// The one writer's steps that are the same on every system.
#include "platform/FileWriter.h"

FileWriter::FileWriter(QString destination) : destination_(std::move(destination)) {}

FileWriter::~FileWriter()
{
    discard();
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
    if (writer.Open() && writer.Write(bytes))
        writer.Commit();
    return writer.LastFailure();
}
