// Hashes content with xxHash's XXH3-128, compiled in from its one header.
#include "save/ContentHash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

struct ContentHash::State {
    XXH3_state_t xxh;
};

ContentHash::ContentHash(quint64 seed) : state_(std::make_unique<State>())
{
    XXH3_128bits_reset_withSeed(&state_->xxh, XXH64_hash_t(seed));
}

ContentHash::~ContentHash() = default;

void ContentHash::Add(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    size_ += size;
    XXH3_128bits_update(&state_->xxh, data, size_t(size));
}

QByteArray ContentHash::Result() const
{
    // The digest leaves the state as it is: more bytes may follow.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state_->xxh));
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest);
}

QByteArray ContentHash::Of(const QByteArray &bytes, quint64 seed)
{
    ContentHash hash(seed);
    hash.Add(bytes);
    return hash.Result();
}
