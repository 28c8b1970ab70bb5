#pragma once
// Computes a keyed hash of a file's content that comes out the same whether the bytes
// are added whole or piece by piece, in pieces of any size: so a save in
// memory and the same save read from disk in pieces can be compared. With a
// key nobody else knows, no file can be made to look like another; fast
// enough for a save of a gigabyte.
#include <QByteArray>
#include <QtGlobal>

class ContentHash {
public:
    explicit ContentHash(quint64 key);

    void Add(const char *data, qint64 size);
    void Add(const QByteArray &bytes) { Add(bytes.constData(), bytes.size()); }
    qint64 Size() const { return size_; }
    // Returns 16 bytes: the hash of everything added, and its size.
    QByteArray Result() const;

    static QByteArray Of(const QByteArray &bytes, quint64 key);

private:
    // The content is hashed in blocks of this size, counted from its start.
    static constexpr qint64 kBlock = qint64(1) << 20;
    quint64 addBlock(quint64 state, quint64 index, const char *data, qint64 size) const;

    quint64 key_;
    quint64 state_;
    quint64 blocks_ = 0;
    qint64 size_ = 0;
    QByteArray partial_; // the start of a block not yet whole
};
