#pragma once
// Holds the exact bytes in which one content of a save differs from a later
// one: each position with its byte before and after (or none where that
// content is too short to hold it), and both sizes. Every field of a slot
// that any change touches is held whole, so that the fields' values on
// both sides can be told without either content; a history record keeps
// them, and a listing chains them from a version to the file now.
#include "save/SaveDifferences.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

class ChangedBytes {
public:
    // Holds one position: its byte before and after, -1 where that content ends before it.
    struct Byte {
        qint64 at = 0;
        qint16 before = -1;
        qint16 after = -1;
        bool operator==(const Byte &) const = default;
    };

    // Holds at most this many positions (16 MiB in memory): two contents
    // that differ in more are not worth chaining, they are read instead.
    static constexpr qint64 kMaxBytes = qint64(1) << 20;

    ChangedBytes() = default;
    // Returns the changes from before to after; nothing when they are more than kMaxBytes.
    static std::optional<ChangedBytes> Between(const QByteArray &before, const QByteArray &after);

    // Gathers the changes from two contents that come piece by piece, in order.
    class Builder {
    public:
        Builder();
        // Takes the next size bytes of both contents.
        void Both(const char *before, const char *after, qint64 size);
        // Takes the next bytes of the longer content, past the shorter's end.
        void BeforeOnly(const char *before, qint64 size);
        void AfterOnly(const char *after, qint64 size);
        // Returns the changes; nothing when they were more than kMaxBytes.
        std::optional<ChangedBytes> Finish();

    private:
        void note(qint64 at, int before, int after);
        void keepPrefix(QByteArray &prefix, const char *data, qint64 at, qint64 size);

        std::vector<Byte> bytes_;
        // The bytes of both contents where fields lie, to hold touched fields whole.
        QByteArray beforePrefix_;
        QByteArray afterPrefix_;
        qint64 beforeAt_ = 0;
        qint64 afterAt_ = 0;
        bool tooMany_ = false;
    };

    qint64 SizeBefore() const { return sizeBefore_; }
    qint64 SizeAfter() const { return sizeAfter_; }
    const std::vector<Byte> &Bytes() const { return bytes_; }
    // Whether both contents are the same.
    bool Empty() const;

    // Returns the changes from this one's before to next's after, where next
    // starts from this one's after; nothing when the sizes do not chain or
    // the changes would be more than kMaxBytes.
    std::optional<ChangedBytes> Then(const ChangedBytes &next) const;
    // Returns what SaveLayout::CompareSaves tells of the two contents.
    SaveLayout::SaveDifferences Differences() const;

    // Returns the changes in a compact form, and back; a form that is no
    // such changes gives nothing.
    QByteArray Encoded() const;
    static std::optional<ChangedBytes> Decoded(const QByteArray &encoded);

    bool operator==(const ChangedBytes &) const = default;

private:
    ChangedBytes(qint64 sizeBefore, qint64 sizeAfter, std::vector<Byte> bytes);

    qint64 sizeBefore_ = 0;
    qint64 sizeAfter_ = 0;
    std::vector<Byte> bytes_; // by position, each once
};
