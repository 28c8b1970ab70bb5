// Two save images compared field by field.
#include "save/SaveDifferences.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace SaveLayout {

namespace {

// Bytes compared at once; only a block that differs is looked at byte by byte.
constexpr qint64 kBlock = 4096;

struct Span {
    qint64 begin = 0;
    qint64 end = 0;
};

// Returns the bytes every field of every slot occupies, sorted and merged:
// the layout is fixed, so this is worked out once.
const std::vector<Span> &FieldSpans()
{
    static const std::vector<Span> spans = [] {
        std::vector<Span> all;
        for (const SlotTable *table : {&CharacterTable(), &MechaTable()}) {
            for (int slot = 0; slot < kSlotCount; ++slot) {
                for (const Field &field : table->fields) {
                    const qint64 at = qint64(*table->RecordBase(slot)) + field.position;
                    all.push_back({at, at + field.width});
                }
            }
        }
        std::sort(all.begin(), all.end(),
                  [](const Span &a, const Span &b) { return a.begin < b.begin; });
        std::vector<Span> merged;
        for (const Span &span : all) {
            if (!merged.empty() && span.begin <= merged.back().end)
                merged.back().end = std::max(merged.back().end, span.end);
            else
                merged.push_back(span);
        }
        return merged;
    }();
    return spans;
}

qint64 DifferingBytes(const char *a, const char *b, qint64 begin, qint64 end)
{
    qint64 count = 0;
    for (qint64 i = begin; i < end; ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

// Counts the bytes that differ in the part both images hold, block by block.
qint64 DifferingBytesBlockwise(const char *a, const char *b, qint64 length)
{
    qint64 count = 0;
    for (qint64 at = 0; at < length; at += kBlock) {
        const qint64 end = std::min(length, at + kBlock);
        if (std::memcmp(a + at, b + at, size_t(end - at)) != 0)
            count += DifferingBytes(a, b, at, end);
    }
    return count;
}

} // namespace

QList<int> SaveDifferences::SlotsOf(const SlotTable &table) const
{
    QList<int> numbers;
    for (const FieldDifference &difference : fields) {
        if (difference.table == &table && (numbers.isEmpty() || numbers.last() != difference.slot))
            numbers.append(difference.slot);
    }
    return numbers;
}

SaveDifferences CompareSaves(const QByteArray &before, const QByteArray &after)
{
    SaveDifferences differences;
    const qint64 common = std::min(before.size(), after.size());
    const qint64 length = std::max(before.size(), after.size());
    const char *a = before.constData();
    const char *b = after.constData();
    for (const SlotTable *table : {&CharacterTable(), &MechaTable()}) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            for (const Field &field : table->fields) {
                const qint64 at = qint64(*table->RecordBase(slot)) + field.position;
                // A field both images hold with the same bytes reads the same in both.
                if (at + field.width <= common && std::memcmp(a + at, b + at, size_t(field.width)) == 0)
                    continue;
                const std::optional<int> was = ReadField(before, *table, slot, field).WholeValue();
                const std::optional<int> is = ReadField(after, *table, slot, field).WholeValue();
                if (was != is)
                    differences.fields.append({table, slot, &field, was, is});
            }
        }
    }
    // Every byte only one image has differs; the fields' own bytes do not count.
    qint64 other = DifferingBytesBlockwise(a, b, common) + (length - common);
    for (const Span &span : FieldSpans()) {
        const qint64 inCommonEnd = std::clamp(span.end, qint64(0), common);
        const qint64 inCommonBegin = std::clamp(span.begin, qint64(0), common);
        other -= DifferingBytes(a, b, inCommonBegin, inCommonEnd);
        const qint64 tailBegin = std::clamp(span.begin, common, length);
        const qint64 tailEnd = std::clamp(span.end, common, length);
        other -= tailEnd - tailBegin;
    }
    differences.otherBytes = other;
    return differences;
}

} // namespace SaveLayout
