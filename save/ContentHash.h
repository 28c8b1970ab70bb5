#pragma once
// Computes the hash of a file's content that every kept version's record
// holds: XXH3-128 (xxHash), of fixed definition and without a seed, so the
// same bytes give the same 16 bytes in every process, on both systems and in
// every version of the program. It comes out the same whether the bytes are
// added whole or piece by piece, in pieces of any size, and is fast enough
// for a save of a gigabyte. A seed gives a process's own fingerprint, which
// is never stored.
#include <QByteArray>
#include <QtGlobal>

#include <memory>

class ContentHash {
public:
    explicit ContentHash(quint64 seed = 0);
    ~ContentHash();
    ContentHash(const ContentHash &) = delete;
    ContentHash &operator=(const ContentHash &) = delete;

    void Add(const char *data, qint64 size);
    void Add(const QByteArray &bytes) { Add(bytes.constData(), bytes.size()); }
    qint64 Size() const { return size_; }
    // Returns 16 bytes: XXH3-128 of everything added, in its canonical
    // (big-endian) form, as xxh128sum prints it.
    QByteArray Result() const;

    static QByteArray Of(const QByteArray &bytes, quint64 seed = 0);

private:
    struct State;
    std::unique_ptr<State> state_;
    qint64 size_ = 0;
};
