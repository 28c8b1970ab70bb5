// Hashes content as Qt's keyed hash of each 1 MiB block, chained.
#include "save/ContentHash.h"

#include <QHash>

#include <algorithm>

// Qt's fast keyed hash takes no key of 0.
ContentHash::ContentHash(quint64 key) : key_(key != 0 ? key : 0x9E3779B97F4A7C15ull), state_(key_) {}

quint64 ContentHash::addBlock(quint64 state, quint64 index, const char *data, qint64 size) const
{
    // Each block gets a key of its own, so that blocks swapped or repeated
    // give another hash; the chain then makes their order count.
    const quint64 blockKey = key_ ^ (index * 0xC2B2AE3D27D4EB4Full);
    const quint64 chain[2] = {state, quint64(qHashBits(data, size_t(size), size_t(blockKey)))};
    return quint64(qHashBits(chain, sizeof chain, size_t(key_)));
}

void ContentHash::Add(const char *data, qint64 size)
{
    size_ += size;
    if (!partial_.isEmpty()) {
        const qint64 take = std::min<qint64>(size, kBlock - partial_.size());
        partial_.append(data, qsizetype(take));
        data += take;
        size -= take;
        if (partial_.size() < kBlock)
            return;
        state_ = addBlock(state_, blocks_++, partial_.constData(), kBlock);
        partial_.resize(0);
    }
    for (; size >= kBlock; data += kBlock, size -= kBlock)
        state_ = addBlock(state_, blocks_++, data, kBlock);
    if (size > 0)
        partial_.append(data, qsizetype(size));
}

QByteArray ContentHash::Result() const
{
    quint64 state = state_;
    if (!partial_.isEmpty())
        state = addBlock(state, blocks_, partial_.constData(), partial_.size());
    const quint64 parts[2] = {state, quint64(size_)};
    return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
}

QByteArray ContentHash::Of(const QByteArray &bytes, quint64 key)
{
    ContentHash hash(key);
    hash.Add(bytes);
    return hash.Result();
}
