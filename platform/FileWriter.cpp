// The one writer's steps that are the same on every system.
#include "platform/FileWriter.h"

#include "platform/FolderHandle.h"

#include <QFile>
#include <QRandomGenerator>

// The constructors and the destructor live in each system's part, where its
// state is complete.

QByteArray FileWriter::nameIn(const QString &destination)
{
    return QFile::encodeName(FolderHandle::NameOf(destination));
}

QByteArray FileWriter::temporaryName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".korvane-";
    // One draw from the system's generator: the first use of Qt's global
    // one seeds it with hundreds of draws, which took a tenth of a
    // millisecond of every write here.
    quint64 bits = QRandomGenerator::system()->generate64();
    for (int i = 0; i < 8; ++i, bits >>= 8)
        name.append(letters[(bits & 0xff) % 36]);
    return name;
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
