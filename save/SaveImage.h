#pragma once
// Holds one file wholly in memory as a byte image, with typed
// little-endian access at positions relative to a movable record base. No
// operation lets an error escape: results are false or neutral, and the text
// of the failure is left in ErrMsg, which only a later failure replaces.
#include "platform/SystemError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <functional>
#include <optional>

class FolderHandle;
struct FileIdentity;

class SaveImage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(qint32 Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(QString ErrMsg READ ErrMsg)
public:
    explicit SaveImage(QObject *owner = nullptr);

    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }
    qint32 Offset() const { return offset_; }
    void SetOffset(qint32 offset) { offset_ = offset; }
    QString ErrMsg() const { return errMsg_; }
    // Returns the system's reason for the last failed load or write, taken
    // from the call that failed; none when the failure had none (the file
    // changed on disk, say). Each load and write sets or clears it, as it
    // does ErrMsg.
    SystemError LastSystemError() const { return systemError_; }

    // Why the last Load failed: the file could not be opened, is no regular
    // file, is held by another program without sharing, is larger than an
    // image can be, or could not be read whole.
    enum class LoadFailure { None, Open, NotRegular, Held, TooLarge, Read };

    bool Load();
    // What Load does with the kernel's cached copy of a large file once the
    // image holds it: drops it, so that a later save reuses that memory, or
    // keeps it for a write that follows at once (its .BAK and history copy
    // read the same file again, which the cache then answers).
    enum class CachedCopy { Drop, Keep };
    bool Load(CachedCopy cached);
    // Tells why the last Load failed; its system reason is LastSystemError.
    LoadFailure LastLoadFailure() const { return loadFailure_; }
    // Writes the image over FileName in one step. In a folder that takes no
    // new file nothing is written: that is SaveTo's to allow.
    bool Save();
    // Writes the image to destination (the file a link at FileName pointed
    // to, say); the failure texts name FileName. Where destination's folder
    // takes no new file, the file is written over in place only when
    // inPlaceAllowed (its old content is safe elsewhere), else nothing is
    // written and the write text is the failure.
    bool SaveTo(const QString &destination, bool inPlaceAllowed);
    // Does the same and asks inPlaceAllowed only when the folder takes no
    // new file (the caller may read the safe copy back first).
    bool SaveTo(const QString &destination, const std::function<bool()> &inPlaceAllowed);
    // What a write in place leans on: the old content kept elsewhere.
    struct KeptCopy {
        // Is asked only when the folder takes no new file: whether the old
        // content is safe there.
        std::function<bool()> safe;
        // Where it is kept, named in the texts.
        QString path;
        // Its bytes, read only to put them back after a write in place
        // failed midway.
        std::function<std::optional<QByteArray>()> read;
        // Why no copy could be kept in the history folder, when the system
        // told (a full disk, say): named with the folder's refusal.
        SystemError notKept;
        QString historyFolder;
    };
    // Does the same to the file at name in an open folder, replacing (or
    // writing in place) only the file expected, as it stood when it was
    // checked; expected is Kind::Missing when there was none. When the name
    // holds another file by then, it writes nothing, sets *changed and
    // returns false.
    bool SaveTo(const FolderHandle &folder, const QString &name, const FileIdentity &expected,
                const KeptCopy &kept, bool *changed);

    // How the last write in place ended when it did not write the image:
    // refused before the first byte (the disk cannot promise the room an
    // overwrite needs), or failed midway with the old content written back
    // from the kept copy, or failed midway and left as it was.
    // HistoryNotKept: refused before the first byte since no copy of the old
    // content could be kept (HistorySystemError tells why).
    enum class InPlaceFailure { None, CannotPromiseRoom, WrittenBack, NotWrittenBack, HistoryNotKept };
    InPlaceFailure LastInPlaceFailure() const { return inPlaceFailure_; }
    // Where the old content of the last write in place is kept ("" for none).
    QString KeptCopyPath() const { return keptCopyPath_; }
    // After HistoryNotKept: the system's reason the copy failed, and the
    // folder the copy was meant for, and the folder that took no new file.
    SystemError HistorySystemError() const { return historyError_; }
    QString HistoryFolder() const { return historyFolder_; }
    QString RefusingFolder() const { return refusingFolder_; }
    qint32 GetSize() const;

    // Returns the whole image, as a later Save would write it.
    const QByteArray &Bytes() const { return image_; }
    // Puts other bytes into the image (an earlier version, say), as if a
    // series of writes had made them.
    void SetBytes(const QByteArray &bytes) { image_ = bytes; }

    // The first group reads and writes signed values. An Integer of the old
    // platform is a LongInt and a Cardinal a LongWord: both hold 32 bits.
    qint32 ReadInteger(qint32 position) const { return ReadLongInt(position); }
    qint32 ReadLongInt(qint32 position) const { return static_cast<qint32>(readBits<4>(position)); }
    qint16 ReadSmallInt(qint32 position) const { return static_cast<qint16>(readBits<2>(position)); }
    qint8 ReadShortInt(qint32 position) const { return static_cast<qint8>(readBits<1>(position)); }
    void WriteInteger(qint32 value, qint32 position) { WriteLongInt(value, position); }
    void WriteLongInt(qint32 value, qint32 position) { writeBits<4>(quint32(value), position); }
    void WriteSmallInt(qint16 value, qint32 position) { writeBits<2>(quint16(value), position); }
    void WriteShortInt(qint8 value, qint32 position) { writeBits<1>(quint8(value), position); }

    // The second group reads and writes unsigned values.
    quint32 ReadCardinal(qint32 position) const { return ReadLongWord(position); }
    quint32 ReadLongWord(qint32 position) const { return static_cast<quint32>(readBits<4>(position)); }
    quint16 ReadWord(qint32 position) const { return static_cast<quint16>(readBits<2>(position)); }
    quint8 ReadByte(qint32 position) const { return static_cast<quint8>(readBits<1>(position)); }
    void WriteCardinal(quint32 value, qint32 position) { WriteLongWord(value, position); }
    void WriteLongWord(quint32 value, qint32 position) { writeBits<4>(quint32(value), position); }
    void WriteWord(quint16 value, qint32 position) { writeBits<2>(quint16(value), position); }
    void WriteByte(quint8 value, qint32 position) { writeBits<1>(quint8(value), position); }

    // Decodes little-endian fields, the one decoder there is: returns the
    // value of width bytes (1, 2 or 4) at position in bytes, a byte past their end read as 0, and the
    // whole field as 0 before their start. Every read accessor above and SaveLayout::ReadField decode
    // through it.
    static quint32 Decode(const QByteArray &bytes, qint64 position, int width);

private:
    // A field wholly inside the bytes is one load, inline at the caller;
    // everything else goes to the out-of-line rule.
    template <int width>
    static quint32 decode(const QByteArray &bytes, qint64 position)
    {
        if (position >= 0 && position + width <= bytes.size()) {
            const auto *at = reinterpret_cast<const uchar *>(bytes.constData()) + position;
            if constexpr (width == 1)
                return *at;
            else if constexpr (width == 2)
                return qFromLittleEndian<quint16>(at);
            else
                return qFromLittleEndian<quint32>(at);
        }
        return decodeOutside(bytes, position, width);
    }
    static quint32 decodeOutside(const QByteArray &bytes, qint64 position, int width);
    // Adds the record base as the old platform added it, wrapping at 32 bits.
    template <int width>
    quint32 readBits(qint32 position) const
    {
        return decode<width>(image_, qint32(quint32(offset_) + quint32(position)));
    }
    // A field wholly inside an unshared image is one store, inline at the
    // caller; everything else goes to the out-of-line rule.
    template <int width>
    void writeBits(quint32 bits, qint32 position)
    {
        const qint32 p = qint32(quint32(offset_) + quint32(position));
        if (p >= 0 && qint64(p) + width <= image_.size() && image_.isDetached()) {
            auto *at = reinterpret_cast<uchar *>(image_.data_ptr().data()) + p;
            if constexpr (width == 1)
                *at = uchar(bits);
            else if constexpr (width == 2)
                qToLittleEndian<quint16>(quint16(bits), at);
            else
                qToLittleEndian<quint32>(bits, at);
            return;
        }
        writeOutside(p, width, bits);
    }
    bool saveIn(const FolderHandle &folder, const QString &name, const FileIdentity *expected,
                const KeptCopy &kept, bool *changed);
    // After a write in place failed midway: the kept old content back.
    void writeBack(const FolderHandle &folder, const QString &name, const FileIdentity *expected,
                   const KeptCopy &kept);
    void writeOutside(qint32 p, int width, quint32 bits);

    QString fileName_;
    qint32 offset_ = 0;
    QString errMsg_;
    SystemError systemError_;
    LoadFailure loadFailure_ = LoadFailure::None;
    InPlaceFailure inPlaceFailure_ = InPlaceFailure::None;
    QString keptCopyPath_;
    SystemError historyError_;
    QString historyFolder_;
    QString refusingFolder_;
    QByteArray image_;
};
