#include "components/zemfileio.h"

#include "platform/Exception.h"
#include "platform/ExclusiveFile.h"

#include <QSaveFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace {
const QString kOpenFailed = QStringLiteral("ﾌｧｲﾙ %1 は開けません");
const QString kOutOfMemory = QStringLiteral("ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました");
const QString kReadFailed = QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
const QString kCreateFailed = QStringLiteral("ﾌｧｲﾙ %1 を作成できません");
const QString kWriteFailed = QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");

constexpr qint64 kMaxImage = std::numeric_limits<qint32>::max();

// The file name stands in exactly as set; arg() would not rescan it.
QString WithName(const QString &text, const QString &name)
{
    return text.arg(name);
}

QString MessageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

// Runs one operation so that nothing it raises escapes: a failure becomes a
// false result and its text in errMsg (fallback for one without a text).
template <class Operation>
bool CatchingFailures(QString &errMsg, const QString &fallback, Operation &&operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc &) {
        errMsg = kOutOfMemory;
    } catch (const std::exception &e) {
        errMsg = MessageOf(e);
    } catch (...) {
        errMsg = fallback;
    }
    return false;
}

// Offset + position with 32-bit wrap-around: a sum past the signed range
// becomes negative and so reaches nothing.
qint32 EffectivePosition(qint32 offset, qint32 position)
{
    return static_cast<qint32>(static_cast<quint32>(offset) + static_cast<quint32>(position));
}

// The bytes at p .. p + width - 1 as a little-endian bit pattern; bytes past
// the end of the image count as 0.
template <int width>
quint32 ReadBits(const QByteArray &image, qint32 offset, qint32 position)
{
    const qint32 p = EffectivePosition(offset, position);
    if (p < 0)
        return 0;
    const auto *data = reinterpret_cast<const uchar *>(image.constData());
    // The usual case, a field wholly inside the image, is one load.
    if (qint64(p) + width <= image.size()) {
        if constexpr (width == 1)
            return data[p];
        else if constexpr (width == 2)
            return qFromLittleEndian<quint16>(data + p);
        else
            return qFromLittleEndian<quint32>(data + p);
    }
    quint32 bits = 0;
    for (int i = 0; i < width; ++i) {
        const qint64 at = qint64(p) + i;
        if (at < image.size())
            bits |= quint32(data[at]) << (8 * i);
    }
    return bits;
}

template <int width>
void StoreBits(uchar *at, quint32 bits)
{
    if constexpr (width == 1)
        *at = uchar(bits);
    else if constexpr (width == 2)
        qToLittleEndian<quint16>(quint16(bits), at);
    else
        qToLittleEndian<quint32>(bits, at);
}

// The rare write: the image grows first, or has to be unshared. Kept out of
// line, so that the usual write pays for none of this.
template <int width>
Q_NEVER_INLINE void GrowAndStoreBits(QByteArray &image, QString &errMsg, qint32 p, quint32 bits)
{
    const qint64 end = qint64(p) + width;
    CatchingFailures(errMsg, kOutOfMemory, [&] {
        if (end > image.size()) {
            const qsizetype oldSize = image.size();
            image.resize(end);
            std::memset(image.data() + oldSize, 0, size_t(end - oldSize));
        }
        StoreBits<width>(reinterpret_cast<uchar *>(image.data()) + p, bits);
        return true;
    });
}

// Stores the low width bytes of bits at p, growing the image with zero bytes
// when the field reaches past its end. Only a failure touches errMsg.
template <int width>
void WriteBits(QByteArray &image, QString &errMsg, qint32 offset, qint32 position, quint32 bits)
{
    const qint32 p = EffectivePosition(offset, position);
    if (p < 0 || qint64(p) + width > kMaxImage)
        return;
    if (qint64(p) + width <= image.size() && image.isDetached())
        StoreBits<width>(reinterpret_cast<uchar *>(image.data_ptr().data()) + p, bits);
    else
        GrowAndStoreBits<width>(image, errMsg, p, bits);
}

// From this size on, Load gives the kernel the two hints below.
constexpr qint64 kLargeImage = qint64(8) << 20;

// A large image is filled by one read, page by page. Huge pages make that
// one fault for every 2 MiB instead of one for every 4 KiB, which costs a
// large load more than the copying itself; only whole huge pages inside the
// image are asked for, so it holds no memory beyond its size.
void AdviseHugePages(char *data, qsizetype size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (size < kLargeImage)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (at + std::uintptr_t(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// Once the image holds a large file, the kernel's cached copy of it is the
// same bytes held a second time. Dropping it returns that memory at once,
// and the next Save's new file reuses it rather than memory the machine has
// not touched for a while, which on a virtual machine costs more than the
// writing. Only clean cached pages go; the file itself is not touched.
void DropCachedCopy(int handle, qint64 length)
{
#ifdef POSIX_FADV_DONTNEED
    if (length >= kLargeImage)
        ::posix_fadvise(handle, 0, 0, POSIX_FADV_DONTNEED);
#else
    Q_UNUSED(handle);
    Q_UNUSED(length);
#endif
}
} // namespace

TZemFileDump::TZemFileDump(QObject *owner) : QObject(owner) {}

qint32 TZemFileDump::GetSize() const
{
    return static_cast<qint32>(image_.size());
}

bool TZemFileDump::Load()
{
    return CatchingFailures(errMsg_, kReadFailed, [&] {
        ExclusiveFile file(fileName_);
        if (!file.OpenForReading()) {
            errMsg_ = WithName(kOpenFailed, fileName_);
            return false;
        }
        const qint64 length = file.File().size();
        image_ = QByteArray();
        if (length > kMaxImage) {
            errMsg_ = kOutOfMemory;
            return false;
        }
        try {
            image_ = QByteArray(qsizetype(length), Qt::Uninitialized);
            AdviseHugePages(image_.data(), image_.size());
        } catch (const std::bad_alloc &) {
            image_ = QByteArray();
            errMsg_ = kOutOfMemory;
            return false;
        }
        qint64 got = 0;
        while (got < length) {
            const qint64 n = file.File().read(image_.data() + got, length - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got < length) {
            std::memset(image_.data() + got, 0, size_t(length - got));
            errMsg_ = kReadFailed;
            return false;
        }
        DropCachedCopy(file.File().handle(), length);
        return true;
    });
}

bool TZemFileDump::Save()
{
    return CatchingFailures(errMsg_, kWriteFailed, [&] {
        // The new content replaces the file in one step, so a failed save
        // leaves the old file whole.
        QSaveFile file(fileName_);
        file.setDirectWriteFallback(true);
        if (fileName_.isEmpty() || !file.open(QIODevice::WriteOnly)) {
            errMsg_ = WithName(kCreateFailed, fileName_);
            return false;
        }
        // Flushed here: QSaveFile's commit would not notice a failing flush.
        if (!image_.isEmpty() && (file.write(image_) != image_.size() || !file.flush())) {
            file.cancelWriting();
            errMsg_ = kWriteFailed;
            return false;
        }
        if (!file.commit()) {
            errMsg_ = image_.isEmpty() ? WithName(kCreateFailed, fileName_) : kWriteFailed;
            return false;
        }
        return true;
    });
}

quint32 TZemFileDump::readOutside(qint32 p, int width) const
{
    switch (width) {
    case 1: return ReadBits<1>(image_, 0, p);
    case 2: return ReadBits<2>(image_, 0, p);
    default: return ReadBits<4>(image_, 0, p);
    }
}

void TZemFileDump::writeOutside(qint32 p, int width, quint32 bits)
{
    switch (width) {
    case 1: WriteBits<1>(image_, errMsg_, 0, p, bits); break;
    case 2: WriteBits<2>(image_, errMsg_, 0, p, bits); break;
    default: WriteBits<4>(image_, errMsg_, 0, p, bits); break;
    }
}
