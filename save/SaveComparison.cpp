// Two save images compared field by field.
#include "save/SaveComparison.h"

#include <QBitArray>

#include <algorithm>

namespace SaveLayout {

std::optional<int> FieldValue(const QByteArray &image, const SlotTable &table, int slot,
                              const Field &field)
{
    const std::optional<qint32> base = table.RecordBase(slot);
    if (!base)
        return std::nullopt;
    // The sum is taken in 64 bits so that it cannot overflow before the range check.
    const qint64 at = qint64(*base) + field.position;
    if (at < 0 || at + field.width > image.size())
        return std::nullopt;
    // The low byte comes first: bytes 0x34 0x12 give 0x1234, or 4660. Without uchar a byte from
    // 0x80 up could turn negative.
    int value = uchar(image.at(at));
    if (field.width == 2)
        value |= int(uchar(image.at(at + 1))) << 8;
    return value;
}

QList<int> SaveDifferences::SlotsOf(const SlotTable &table) const
{
    QList<int> numbers;
    for (const FieldDifference &difference : fields) {
        // Looking at the last number alone avoids duplicates because CompareSaves appends a
        // table's differences slot by slot.
        if (difference.table == &table && (numbers.isEmpty() || numbers.last() != difference.slot))
            numbers.append(difference.slot);
    }
    return numbers;
}

SaveDifferences CompareSaves(const QByteArray &before, const QByteArray &after)
{
    SaveDifferences differences;
    const qint64 length = std::max(before.size(), after.size());
    QBitArray inField(length);
    for (const SlotTable *table : {&CharacterTable(), &MechaTable()}) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            for (const Field &field : table->fields) {
                const qint64 at = qint64(*table->RecordBase(slot)) + field.position;
                for (int i = 0; i < field.width; ++i) {
                    // A field may reach past the longer image, where there is no bit to set.
                    if (at + i < length)
                        inField.setBit(at + i);
                }
                const std::optional<int> a = FieldValue(before, *table, slot, field);
                const std::optional<int> b = FieldValue(after, *table, slot, field);
                // A field that only one image holds whole differs, with nothing on the other side;
                // one that neither holds is equal.
                if (a != b)
                    differences.fields.append({table, slot, &field, a, b});
            }
        }
    }
    for (qint64 i = 0; i < length; ++i) {
        if (inField.testBit(i))
            continue;
        // The size tests come first to keep at() in range; sizes 100 and 103 add three for tail
        // bytes outside fields.
        if (i >= before.size() || i >= after.size() || before.at(i) != after.at(i))
            ++differences.otherBytes;
    }
    return differences;
}

} // namespace SaveLayout
