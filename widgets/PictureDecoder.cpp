// PNG and icon files decoded by hand, for the pictures read at start.
#include "widgets/PictureDecoder.h"

#include <QtEndian>

#include <cstdlib>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// Leaves out the zero that ends the literal.
constexpr qsizetype kPngSignatureSize = 8;

// Checks no bounds: the caller must know that four bytes follow at.
quint32 BigEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

template <class T>
T LittleEndian(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// PNG's predictor: the neighbour nearest to left + up - upLeft. For 50, 60 and 52 that is 58, at
// distances 8, 2 and 6, so up is taken. Ties go to left, then up; another order would spoil the
// pixel and those built on it.
int Paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int toLeft = std::abs(p - left);
    const int toUp = std::abs(p - up);
    const int toUpLeft = std::abs(p - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes each row's filter in place; false for a filter PNG does not have.
bool Unfilter(QByteArray &rows, int height, qsizetype rowBytes, int pixelBytes)
{
    auto *data = reinterpret_cast<uchar *>(rows.data());
    // Top row first and left to right, because each byte is rebuilt from neighbours that must
    // already be unfiltered.
    for (int y = 0; y < height; ++y) {
        // A stored row is its filter byte and then rowBytes of pixels, hence the + 1 in each step.
        uchar *row = data + y * (rowBytes + 1);
        const uchar filter = row[0];
        uchar *line = row + 1;
        const uchar *above = y > 0 ? line - (rowBytes + 1) : nullptr;
        for (qsizetype x = 0; x < rowBytes; ++x) {
            // The same channel one pixel back, not the byte before; neighbours outside the picture
            // count as 0.
            const int left = x >= pixelBytes ? line[x - pixelBytes] : 0;
            const int up = above ? above[x] : 0;
            const int upLeft = above && x >= pixelBytes ? above[x - pixelBytes] : 0;
            switch (filter) {
            case 0: break;
            case 1: line[x] = uchar(line[x] + left); break;
            case 2: line[x] = uchar(line[x] + up); break;
            // The sum is an int and does not wrap before it is halved: 200 and 100 give 150. Only
            // the final result wraps to a byte.
            case 3: line[x] = uchar(line[x] + (left + up) / 2); break;
            case 4: line[x] = uchar(line[x] + Paeth(left, up, upLeft)); break;
            default: return false;
            }
        }
    }
    return true;
}

// One bitmap entry of an icon: the colours bottom row first, then the mask.
QImage IconBitmap(const QByteArray &bytes)
{
    if (bytes.size() < 40 || LittleEndian<quint32>(bytes, 0) < 40)
        return {};
    const qint32 width = LittleEndian<qint32>(bytes, 4);
    // The header's height counts the colours and the mask together: a picture 32 high states 64.
    const qint32 height = LittleEndian<qint32>(bytes, 8) / 2;
    const int bits = LittleEndian<quint16>(bytes, 14);
    const quint32 compression = LittleEndian<quint32>(bytes, 16);
    quint32 colours = LittleEndian<quint32>(bytes, 32);
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || compression != 0)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {};
    // A count of zero means the full palette, 16 colours at 4 bits.
    if (bits <= 8 && colours == 0)
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    // The header states its own length, so a longer one than 40 bytes is stepped over correctly.
    const qsizetype palette = LittleEndian<quint32>(bytes, 0);
    const qsizetype pixels = palette + 4 * qsizetype(colours);
    // Rows are padded to whole 32-bit units. A width of 17 at 4 bits has 68 bits and takes 12
    // bytes; its mask row takes 4.
    const qsizetype rowBytes = ((qsizetype(width) * bits + 31) / 32) * 4;
    const qsizetype maskRowBytes = ((qsizetype(width) + 31) / 32) * 4;
    const qsizetype mask = pixels + rowBytes * height;
    // This one check covers the palette, the colours and the mask, so the loops below read rows
    // without checks of their own.
    if (bytes.size() < mask + maskRowBytes * height)
        return {};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    QImage image(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Turns the bottom-up rows the right way round: y = 0 reads the last stored row.
        const uchar *row = data + pixels + rowBytes * (height - 1 - y);
        const uchar *maskRow = data + mask + maskRowBytes * (height - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb colour = 0;
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 reads the second
                // byte with a shift of 0, its low half.
                const int index =
                    (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
                // An index past a short palette would read pixel bytes as a colour; the whole
                // picture is refused instead.
                if (quint32(index) >= colours)
                    return {};
                const uchar *entry = data + palette + 4 * index;
                // Palette entries and pixels are stored blue, green, red.
                colour = qRgb(entry[2], entry[1], entry[0]);
            } else {
                const uchar *pixel = row + x * (bits / 8);
                colour = qRgba(pixel[2], pixel[1], pixel[0], bits == 32 ? pixel[3] : 255);
                anyAlpha = anyAlpha || (bits == 32 && pixel[3] != 0);
            }
            const bool masked = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            // A set mask bit means transparent. A 32-bit picture waits, since only after its last
            // pixel is it known whether it has alpha of its own.
            if (bits != 32 && masked)
                colour &= 0x00FFFFFF;
            out[x] = colour;
        }
    }
    // A 32-bit picture with no alpha at all takes its transparency from the mask.
    if (bits == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const uchar *maskRow = data + mask + maskRowBytes * (height - 1 - y);
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] =
                    ((maskRow[x / 8] >> (7 - x % 8)) & 1) ? out[x] & 0x00FFFFFF : out[x] | 0xFF000000;
        }
    }
    return image;
}

} // namespace

QImage PictureDecoder::Png(const QByteArray &bytes)
{
    // A null image is the answer to all that is not handled here, not only to damaged data.
    if (!bytes.startsWith(QByteArray(kPngSignature, kPngSignatureSize)))
        return {};
    quint32 width = 0;
    quint32 height = 0;
    int colourType = -1;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QByteArray compressed;
    // The 12 bytes are a chunk's length, type and checksum, four each, around its data; with them
    // present, the subtraction below cannot go negative.
    for (qsizetype at = kPngSignatureSize; at + 12 <= bytes.size();) {
        const quint32 length = BigEndian32(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // Compared by subtraction, as adding a huge length to the position could overflow.
        if (length > quint32(bytes.size() - at - 12))
            return {};
        if (type == "IHDR") {
            if (length != 13)
                return {};
            width = BigEndian32(bytes, at + 8);
            height = BigEndian32(bytes, at + 12);
            const int depth = uchar(bytes[at + 16]);
            colourType = uchar(bytes[at + 17]);
            const int interlace = uchar(bytes[at + 20]);
            // Only 8 bits a channel, as RGB (2) or RGBA (6), without interlacing: the row
            // arithmetic below holds for nothing else.
            if (depth != 8 || (colourType != 2 && colourType != 6) || interlace != 0)
                return {};
        } else if (type == "pHYs" && length == 9 && bytes[at + 16] == 1) {
            // Unit 1 is the metre; a resolution in no known unit is not taken over.
            dotsPerMeterX = int(BigEndian32(bytes, at + 8));
            dotsPerMeterY = int(BigEndian32(bytes, at + 12));
        } else if (type == "IDAT") {
            // One zlib stream may be split over several chunks at any byte, so they are joined
            // before unpacking.
            compressed += bytes.mid(at + 8, length);
        } else if (type == "IEND") {
            break;
        } else if (type == "PLTE" || type == "tRNS" || type == "gAMA" || type == "iCCP" || type == "cHRM"
                   || type == "sRGB") {
            // Colours the image reader would change or tag: left to it.
            return {};
        }
        at += 12 + qsizetype(length);
    }
    // A colour type still at -1 means no header chunk came. The size limit also keeps the expected
    // length within 32 bits: at most (4096 * 4 + 1) * 4096 = 67112960.
    if (colourType < 0 || width == 0 || height == 0 || width > 4096 || height > 4096
        || compressed.isEmpty())
        return {};
    const int pixelBytes = colourType == 6 ? 4 : 3;
    const qsizetype rowBytes = qsizetype(width) * pixelBytes;
    const qsizetype expected = (rowBytes + 1) * qsizetype(height);
    // qUncompress takes a zlib stream after its expected size, as PNG holds one.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(expected), sized.data());
    QByteArray rows = qUncompress(sized + compressed);
    // The length is tested first because Unfilter trusts it for every row; a failed unpacking
    // gives no bytes and ends here too.
    if (rows.size() != expected || !Unfilter(rows, int(height), rowBytes, pixelBytes))
        return {};
    QImage image(int(width), int(height),
                 colourType == 6 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Values too large for an int have turned negative and are dropped here.
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
        image.setDotsPerMeterX(dotsPerMeterX);
        image.setDotsPerMeterY(dotsPerMeterY);
    }
    const auto *data = reinterpret_cast<const uchar *>(rows.constData());
    for (quint32 y = 0; y < height; ++y) {
        const uchar *line = data + y * (rowBytes + 1) + 1;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar *pixel = line + x * pixelBytes;
            // Red comes first here, unlike in the icon bitmaps.
            out[x] = qRgba(pixel[0], pixel[1], pixel[2], pixelBytes == 4 ? pixel[3] : 255);
        }
    }
    return image;
}

QList<QImage> PictureDecoder::Icon(const QByteArray &bytes)
{
    // Type 1 is an icon; a cursor file has 2 and is refused.
    if (bytes.size() < 6 || LittleEndian<quint16>(bytes, 0) != 0 || LittleEndian<quint16>(bytes, 2) != 1)
        return {};
    const int count = LittleEndian<quint16>(bytes, 4);
    QList<QImage> pictures;
    for (int i = 0; i < count; ++i) {
        // Entries of 16 bytes follow the 6-byte header: the third starts at 38.
        const qsizetype entry = 6 + 16 * qsizetype(i);
        if (bytes.size() < entry + 16)
            return {};
        const quint32 size = LittleEndian<quint32>(bytes, entry + 8);
        const quint32 offset = LittleEndian<quint32>(bytes, entry + 12);
        // The offset is tested first, so the unsigned subtraction cannot wrap.
        if (offset > quint32(bytes.size()) || size > quint32(bytes.size()) - offset)
            return {};
        const QByteArray picture = bytes.mid(offset, size);
        // An entry holds either a whole PNG file or a bare bitmap, told apart by the signature.
        // The size comes from the picture itself, not from the entry.
        const QImage image = picture.startsWith(QByteArray(kPngSignature, kPngSignatureSize))
                                 ? PictureDecoder::Png(picture)
                                 : IconBitmap(picture);
        // All or nothing: one unreadable picture empties the whole list, so a caller never gets a
        // partial icon.
        if (image.isNull())
            return {};
        pictures.append(image);
    }
    return pictures;
}
