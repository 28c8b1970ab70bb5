// The file reader's steps that are the same on every system.
#include "platform/FileReader.h"

#include <QByteArray>

#include <algorithm>

qint64 FileReader::PieceFor(qint64 size)
{
    // One more byte than a small file holds, so that its end is seen at once.
    const qint64 whole = std::max<qint64>(size, 0) + 1;
    return std::min(whole, std::clamp(size / 4, kSmallPiece, kPiece));
}

bool FileReader::ReadPieces(const std::function<bool(const char *data, qint64 size)> &take)
{
    if (fd_ < 0)
        return false;
    QByteArray piece(qsizetype(PieceFor(identity_.size - done_)), Qt::Uninitialized);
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
