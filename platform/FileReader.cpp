// The file reader's steps that are the same on every system.
#include "platform/FileReader.h"

#include <QByteArray>

#include <algorithm>

bool FileReader::ReadPieces(const std::function<bool(const char *data, qint64 size)> &take)
{
    if (fd_ < 0)
        return false;
    // One more byte than a small file holds, so that its end is seen at once.
    QByteArray piece(qsizetype(std::clamp<qint64>(identity_.size - done_ + 1, 1, kPiece)),
                     Qt::Uninitialized);
    for (;;) {
        const qint64 got = Read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            return ReadWhole();
        if (!take(piece.constData(), got))
            return false;
    }
}
