// The icon read from its files at the first ask.
#include "widgets/FileIconEngine.h"

#include "widgets/PictureDecoder.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>

#include <utility>

FileIconEngine::FileIconEngine(QStringList files) : files_(std::move(files)) {}

QIcon FileIconEngine::Read(const QStringList &files)
{
    QIcon icon;
    for (const QString &path : files) {
        QFile file(path);
        // A file that does not open is not skipped: it goes through the decoders as empty bytes.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QList<QImage> pictures = PictureDecoder::Icon(bytes);
        if (pictures.isEmpty()) {
            const QImage png = PictureDecoder::Png(bytes);
            if (!png.isNull())
                pictures.append(png);
        }
        // Neither decoder gave a picture, so Qt gets the path and loads it itself; the loop below
        // then has nothing to add.
        if (pictures.isEmpty())
            icon.addFile(path);
        for (const QImage &picture : pictures)
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

void FileIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap FileIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QPixmap FileIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                     qreal scale)
{
    return icon().pixmap(size, scale, mode, state);
}

QSize FileIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QList<QSize> FileIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    // Asking for the sizes alone already triggers the read.
    return icon().availableSizes(mode, state);
}

// A picture added later joins the files' pictures, as with a plain icon.
void FileIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    // Called for its effect: the files must be read before the picture is added, or the first
    // later ask would assign the read icon over icon_ and lose the addition.
    icon();
    icon_.addPixmap(pixmap, mode, state);
}

void FileIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                             QIcon::State state)
{
    icon();
    icon_.addFile(fileName, size, mode, state);
}

bool FileIconEngine::isNull()
{
    // Asked by QIcon::isNull before any picture: answered without reading.
    return files_.isEmpty();
}

QIconEngine *FileIconEngine::clone() const
{
    auto *copy = new FileIconEngine(files_);
    copy->icon_ = icon_;
    // The flag goes with the icon: without it the copy would read the files again and overwrite
    // pictures added since. A copy made before the first ask reads for itself.
    copy->read_ = read_;
    return copy;
}

const QIcon &FileIconEngine::icon()
{
    if (!read_) {
        // Set whatever the read yields, so an engine reads its files at most once: an empty result
        // is kept, and later changes on disk go unseen.
        read_ = true;
        icon_ = Read(files_);
    }
    return icon_;
}
