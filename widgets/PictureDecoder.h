#pragma once
// Decodes the few kinds of picture the first window shows without Qt's image
// reader: its first read opens every image plugin installed to ask what each
// reads, whatever the format, which a start pays for. What it cannot decode
// comes back null, and the caller reads it the usual way.
#include <QByteArray>
#include <QImage>
#include <QList>

class PictureDecoder {
public:
    // A PNG of 8 bits a channel, RGB or RGBA, not interlaced.
    static QImage Png(const QByteArray &bytes);
    // Every picture of an icon file whose entries are such PNGs or plain
    // bitmaps of 1, 4, 8, 24 or 32 bits with their mask; empty if any is not.
    static QList<QImage> Icon(const QByteArray &bytes);
};
