#include "platform/FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

bool CopyFileReplacing(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty() || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;

    // No direct-write fallback: writing in place could leave a half copy
    // where the old one was.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const qint64 got = in.read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            out.cancelWriting();
            break;
        }
        if (got == 0)
            break;
        if (out.write(buffer.data(), got) != got) {
            out.cancelWriting();
            break;
        }
    }
    // Flushed here: QSaveFile's commit would not notice a failing flush and
    // would put a cut copy in place.
    if (!out.flush())
        out.cancelWriting();
    return out.commit();
}

bool DeleteFileAt(const QString &path)
{
    return !path.isEmpty() && QFile::remove(path);
}
