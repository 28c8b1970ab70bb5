// The bytes in which two contents of a save differ, chained and told as fields.
#include "save/ChangedBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes compared at once; only a block that differs is looked at byte by byte.
constexpr qint64 kBlock = 4096;

// One field of one slot as a half-open range of file positions: begin is its first byte, end the
// one past its last.
struct FieldSpan {
    const SaveLayout::SlotTable *table;
    int slot;
    const SaveLayout::Field *field;
    qint64 begin;
    qint64 end;
};

// Returns every field of every slot in the order CompareSaves tells them.
const std::vector<FieldSpan> &FieldSpans()
{
    // Built once and then unchanged, since SpanOwners and Differences use an index into this list
    // to stand for one field of one slot.
    static const std::vector<FieldSpan> spans = [] {
        std::vector<FieldSpan> all;
        for (const SaveLayout::SlotTable *table :
             {&SaveLayout::CharacterTable(), &SaveLayout::MechaTable()}) {
            for (int slot = 0; slot < SaveLayout::kSlotCount; ++slot) {
                for (const SaveLayout::Field &field : table->fields) {
                    // The field's position counts from its slot's record: a base of 100, position
                    // 4 and width 2 give the range 104 to 106. RecordBase must yield a base for
                    // every slot below kSlotCount, as it is dereferenced unchecked.
                    const qint64 at = qint64(*table->RecordBase(slot)) + field.position;
                    all.push_back({table, slot, &field, at, at + field.width});
                }
            }
        }
        return all;
    }();
    return spans;
}

// Returns one past the last byte any field occupies.
qint64 FieldsEnd()
{
    static const qint64 end = std::max(SaveLayout::CharacterTable().EndOfLastField(),
                                       SaveLayout::MechaTable().EndOfLastField());
    return end;
}

// Tells whether a field occupies the byte at.
bool InField(qint64 at)
{
    static const std::vector<bool> mask = [] {
        std::vector<bool> bits(size_t(FieldsEnd()), false);
        for (const FieldSpan &span : FieldSpans()) {
            for (qint64 i = span.begin; i < span.end; ++i)
                bits[size_t(i)] = true;
        }
        return bits;
    }();
    return at >= 0 && at < qint64(mask.size()) && mask[size_t(at)];
}

// Returns, for each byte below FieldsEnd(), the index in FieldSpans() of
// the field that occupies it (-1 for none); nothing where two fields share
// a byte, which then are all looked at.
const std::vector<int> *SpanOwners()
{
    static const std::optional<std::vector<int>> owners = []() -> std::optional<std::vector<int>> {
        std::vector<int> owner(size_t(FieldsEnd()), -1);
        const std::vector<FieldSpan> &spans = FieldSpans();
        for (size_t i = 0; i < spans.size(); ++i) {
            for (qint64 at = spans[i].begin; at < spans[i].end; ++at) {
                // One owner per byte cannot describe fields that overlap, so the whole table is
                // given up and Differences looks at every field.
                if (owner[size_t(at)] >= 0)
                    return std::nullopt;
                owner[size_t(at)] = int(i);
            }
        }
        return owner;
    }();
    return owners ? &*owners : nullptr;
}

// Writes seven bits at a time, lowest first, with the high bit set while more follow: 300 becomes
// 0xAC 0x02. The loop runs at least once, so 0 takes one byte.
void PutNumber(QByteArray &out, quint64 value)
{
    do {
        const auto low = char(value & 0x7F);
        value >>= 7;
        out += value != 0 ? char(low | 0x80) : low;
    } while (value != 0);
}

// Reads what PutNumber wrote and moves at past it. Gives nothing when the input ends inside a
// number or ten bytes in a row all announce another.
std::optional<quint64> TakeNumber(const QByteArray &in, qsizetype &at)
{
    quint64 value = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto byte = uchar(in.at(at++));
        value |= quint64(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

ChangedBytes::ChangedBytes(qint64 sizeBefore, qint64 sizeAfter, std::vector<Byte> bytes)
    : sizeBefore_(sizeBefore), sizeAfter_(sizeAfter), bytes_(std::move(bytes))
{}

ChangedBytes::Builder::Builder() = default;

// Must be called with rising positions, since Finish searches bytes_ by halving. Exactly kMaxBytes
// positions still fit; the next one sets tooMany_, which stops the scans and makes Finish give
// nothing.
void ChangedBytes::Builder::note(qint64 at, int before, int after)
{
    if (qint64(bytes_.size()) >= kMaxBytes) {
        tooMany_ = true;
        return;
    }
    bytes_.push_back({at, qint16(before), qint16(after)});
}

// Keeps only what lies below FieldsEnd(): with an end of 1000, a piece of 300 bytes at 900 adds
// its first 100. As pieces come in order, an index into the prefix is also the position in the
// content.
void ChangedBytes::Builder::keepPrefix(QByteArray &prefix, const char *data, qint64 at, qint64 size)
{
    if (at < FieldsEnd())
        prefix.append(data, qsizetype(std::min(size, FieldsEnd() - at)));
}

// Must come before any BeforeOnly or AfterOnly: positions are taken from beforeAt_ for both sides,
// which holds only while both counts are equal.
void ChangedBytes::Builder::Both(const char *before, const char *after, qint64 size)
{
    keepPrefix(beforePrefix_, before, beforeAt_, size);
    keepPrefix(afterPrefix_, after, afterAt_, size);
    for (qint64 at = 0; at < size && !tooMany_; at += kBlock) {
        const qint64 end = std::min(size, at + kBlock);
        if (std::memcmp(before + at, after + at, size_t(end - at)) == 0)
            continue;
        for (qint64 i = at; i < end; ++i) {
            // Compared as they are but noted as uchar, so that a byte of 0xFF becomes 255 and is
            // not mistaken for the -1 of a missing one.
            if (before[i] != after[i])
                note(beforeAt_ + i, uchar(before[i]), uchar(after[i]));
        }
    }
    beforeAt_ += size;
    afterAt_ += size;
}

// The -1 noted for the other side marks each byte as one that the later content is too short to
// hold.
void ChangedBytes::Builder::BeforeOnly(const char *before, qint64 size)
{
    keepPrefix(beforePrefix_, before, beforeAt_, size);
    for (qint64 i = 0; i < size && !tooMany_; ++i)
        note(beforeAt_ + i, uchar(before[i]), -1);
    beforeAt_ += size;
}

void ChangedBytes::Builder::AfterOnly(const char *after, qint64 size)
{
    keepPrefix(afterPrefix_, after, afterAt_, size);
    for (qint64 i = 0; i < size && !tooMany_; ++i)
        note(afterAt_ + i, -1, uchar(after[i]));
    afterAt_ += size;
}

// Adds to the changed bytes the unchanged ones of every touched field, taken from the prefixes, so
// that Differences can later decode these fields without the contents.
std::optional<ChangedBytes> ChangedBytes::Builder::Finish()
{
    if (tooMany_)
        return std::nullopt;
    const qint64 common = std::min(beforeAt_, afterAt_);
    const qint64 longer = std::max(beforeAt_, afterAt_);
    // A field that changes, or that one content is too short for, is held whole.
    std::vector<Byte> whole;
    for (const FieldSpan &span : FieldSpans()) {
        // Finds the first changed byte at or after the field's start; the field is touched when
        // that byte lies before its end. With sizes of 100 and 102, a field over bytes 99 and 100
        // is touched even if byte 99 is equal, because its end, 101, is past the common 100.
        const auto first = std::lower_bound(bytes_.begin(), bytes_.end(), span.begin,
                                            [](const Byte &b, qint64 at) { return b.at < at; });
        const bool touched = span.end > common || (first != bytes_.end() && first->at < span.end);
        if (!touched)
            continue;
        // Stops at the longer content's end, since a position neither content holds has no byte to
        // keep.
        for (qint64 at = span.begin; at < std::min(span.end, longer); ++at)
            whole.push_back({at, qint16(at < beforeAt_ ? uchar(beforePrefix_.at(at)) : -1),
                             qint16(at < afterAt_ ? uchar(afterPrefix_.at(at)) : -1)});
    }
    std::vector<Byte> merged;
    merged.reserve(bytes_.size() + whole.size());
    // Fields come in table order, not by position, and merge needs both its inputs sorted.
    std::sort(whole.begin(), whole.end(), [](const Byte &a, const Byte &b) { return a.at < b.at; });
    std::merge(bytes_.begin(), bytes_.end(), whole.begin(), whole.end(), std::back_inserter(merged),
               [](const Byte &a, const Byte &b) { return a.at < b.at; });
    // A changed byte inside a field is in both lists with the same values, so dropping either copy
    // loses nothing.
    merged.erase(std::unique(merged.begin(), merged.end(),
                             [](const Byte &a, const Byte &b) { return a.at == b.at; }),
                 merged.end());
    // Checked again because the bytes added for whole fields can pass the limit even when the
    // changes alone did not.
    if (qint64(merged.size()) > kMaxBytes)
        return std::nullopt;
    return ChangedBytes(beforeAt_, afterAt_, std::move(merged));
}

std::optional<ChangedBytes> ChangedBytes::Between(const QByteArray &before, const QByteArray &after)
{
    Builder builder;
    // At most one of the two remainders past common has any bytes; the call for the other gets
    // size 0 and does nothing.
    const qint64 common = std::min(before.size(), after.size());
    builder.Both(before.constData(), after.constData(), common);
    builder.BeforeOnly(before.constData() + common, before.size() - common);
    builder.AfterOnly(after.constData() + common, after.size() - common);
    return builder.Finish();
}

bool ChangedBytes::Empty() const
{
    // The list itself may hold entries although nothing changed: Then keeps a field's byte that
    // went from 5 to 7 and back to 5.
    return sizeBefore_ == sizeAfter_ && std::all_of(bytes_.begin(), bytes_.end(), [](const Byte &b) {
               return b.before == b.after;
           });
}

// Walks both lists by position, like a merge, and joins entries at the same position into one.
std::optional<ChangedBytes> ChangedBytes::Then(const ChangedBytes &next) const
{
    if (sizeAfter_ != next.sizeBefore_)
        return std::nullopt;
    std::vector<Byte> bytes;
    bytes.reserve(bytes_.size() + next.bytes_.size());
    // A byte only one of them changes went through the other as it was; a
    // byte neither end holds is no change, and one that ends as it began is
    // kept only where a field may need it whole.
    const auto keep = [&](const Byte &b) {
        // A byte that went 5, 7, 5 is dropped outside a field but kept inside one, where decoding
        // needs it. One that appeared and vanished again has -1 at both ends and is dropped
        // everywhere.
        if (b.before != b.after || (InField(b.at) && b.before >= 0))
            bytes.push_back(b);
    };
    auto a = bytes_.begin();
    auto b = next.bytes_.begin();
    while (a != bytes_.end() || b != next.bytes_.end()) {
        if (b == next.bytes_.end() || (a != bytes_.end() && a->at < b->at)) {
            keep(*a++);
        } else if (a == bytes_.end() || b->at < a->at) {
            keep(*b++);
        } else {
            // The middle value drops out: 3 to 5 followed by 5 to 9 becomes 3 to 9.
            keep({a->at, a->before, b->after});
            ++a;
            ++b;
        }
    }
    // Counted after the drops, so bytes that returned to their old value outside fields do not use
    // up the limit.
    if (qint64(bytes.size()) > kMaxBytes)
        return std::nullopt;
    return ChangedBytes(sizeBefore_, next.sizeAfter_, std::move(bytes));
}

SaveLayout::SaveDifferences ChangedBytes::Differences() const
{
    SaveLayout::SaveDifferences differences;
    const std::vector<FieldSpan> &spans = FieldSpans();
    const qint64 common = std::min(sizeBefore_, sizeAfter_);
    // Only a field that holds a changed byte, or that one content is too
    // short for, can read differently: the others are not looked at.
    std::vector<int> told;
    const std::vector<int> *owners = SpanOwners();
    // When a content ends before the last field, a field can differ by being cut off, so all of
    // them are looked at.
    if (owners == nullptr || common < FieldsEnd()) {
        told.resize(spans.size());
        for (size_t i = 0; i < spans.size(); ++i)
            told[i] = int(i);
    } else {
        // The bytes are in order of position, so those of one field follow each other and
        // comparing with the last index told is enough to skip repeats.
        for (const Byte &b : bytes_) {
            if (b.at < qint64(owners->size()) && (*owners)[size_t(b.at)] >= 0
                && (told.empty() || told.back() != (*owners)[size_t(b.at)]))
                told.push_back((*owners)[size_t(b.at)]);
        }
        // In the order CompareSaves tells them.
        std::sort(told.begin(), told.end());
        told.erase(std::unique(told.begin(), told.end()), told.end());
    }
    differences.fields.reserve(qsizetype(told.size()));
    for (const int index : told) {
        const FieldSpan &span = spans[size_t(index)];
        auto first = std::lower_bound(bytes_.begin(), bytes_.end(), span.begin,
                                      [](const Byte &b, qint64 at) { return b.at < at; });
        // From here first and last enclose the bytes held for this field, which value decodes
        // below.
        auto last = first;
        bool differs = false;
        while (last != bytes_.end() && last->at < span.end) {
            differs = differs || last->before != last->after;
            ++last;
        }
        // A field both contents hold with the same bytes reads the same in both.
        if (!differs && span.end <= common)
            continue;
        // Decodes the field little-endian from the bytes held, where one side holds it whole.
        const auto value = [&](qint64 size, qint16 Byte::*side) -> std::optional<int> {
            // A field that runs past this content's end has no value on that side, even if some of
            // its bytes are there.
            if (span.end > size)
                return std::nullopt;
            int result = 0;
            // Each byte is shifted by its distance from the field's start, so 0x34 then 0x12 gives
            // 0x1234. A byte not held would count as 0, which is why touched fields are kept
            // whole.
            for (auto it = first; it != last; ++it)
                result |= int(uchar((*it).*side)) << (8 * (it->at - span.begin));
            return result;
        };
        const std::optional<int> was = value(sizeBefore_, &Byte::before);
        const std::optional<int> is = value(sizeAfter_, &Byte::after);
        // A side without a value differs from one with any value, 0 included; two sides without
        // one are equal and tell nothing.
        if (was != is)
            differences.fields.append({span.table, span.slot, span.field, was, is});
    }
    // Entries kept only to complete a field have equal sides and do not count; a byte held by one
    // side alone does.
    for (const Byte &b : bytes_)
        differences.otherBytes += b.before != b.after && !InField(b.at) ? 1 : 0;
    return differences;
}

// Writes both sizes and the number of entries, then for each entry its gap and the one or two
// bytes it has.
QByteArray ChangedBytes::Encoded() const
{
    QByteArray out;
    out.reserve(qsizetype(12 + bytes_.size() * 4));
    PutNumber(out, quint64(sizeBefore_));
    PutNumber(out, quint64(sizeAfter_));
    PutNumber(out, quint64(bytes_.size()));
    qint64 next = 0;
    for (const Byte &b : bytes_) {
        // The gap counts the positions skipped since the previous entry: 10, 11 and 15 are written
        // as 10, 0 and 3. It cannot be negative, because positions rise and none comes twice.
        PutNumber(out, quint64(b.at - next));
        next = b.at + 1;
        // A missing side is not written at all; Decoded tells it from the position and the sizes.
        if (b.before >= 0)
            out += char(b.before);
        if (b.after >= 0)
            out += char(b.after);
    }
    return out;
}

std::optional<ChangedBytes> ChangedBytes::Decoded(const QByteArray &encoded)
{
    qsizetype at = 0;
    const std::optional<quint64> sizeBefore = TakeNumber(encoded, at);
    // Each number is read only if the one before it was, so testing count alone covers all three.
    const std::optional<quint64> sizeAfter = sizeBefore ? TakeNumber(encoded, at) : std::nullopt;
    const std::optional<quint64> count = sizeAfter ? TakeNumber(encoded, at) : std::nullopt;
    constexpr quint64 kLargest = quint64(1) << 62;
    // The count is checked before reserve, so a damaged form cannot ask for room for more than
    // kMaxBytes entries.
    if (!count || *sizeBefore > kLargest || *sizeAfter > kLargest || *count > quint64(kMaxBytes))
        return std::nullopt;
    const auto before = qint64(*sizeBefore);
    const auto after = qint64(*sizeAfter);
    std::vector<Byte> bytes;
    bytes.reserve(size_t(*count));
    qint64 next = 0;
    for (quint64 i = 0; i < *count; ++i) {
        const std::optional<quint64> gap = TakeNumber(encoded, at);
        if (!gap || *gap > kLargest)
            return std::nullopt;
        Byte b;
        b.at = next + qint64(*gap);
        // Which sides hold a byte follows from the sizes.
        const bool hasBefore = b.at < before;
        const bool hasAfter = b.at < after;
        // Refuses a position past both contents, and makes sure the bytes due are there before
        // at() reads them.
        if ((!hasBefore && !hasAfter) || at + (hasBefore ? 1 : 0) + (hasAfter ? 1 : 0) > encoded.size())
            return std::nullopt;
        if (hasBefore)
            b.before = uchar(encoded.at(at++));
        if (hasAfter)
            b.after = uchar(encoded.at(at++));
        bytes.push_back(b);
        next = b.at + 1;
    }
    // Bytes left over mean the form was not written by Encoded, so it is refused as a whole.
    if (at != encoded.size())
        return std::nullopt;
    return ChangedBytes(before, after, std::move(bytes));
}
