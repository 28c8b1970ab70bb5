// Two save images compared field by field.
#include "save/SaveDifferences.h"

#include <QBitArray>

#include <algorithm>

namespace SaveLayout {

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
    const qint64 length = std::max(before.size(), after.size());
    QBitArray inField(length);
    for (const SlotTable *table : {&CharacterTable(), &MechaTable()}) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            for (const Field &field : table->fields) {
                const qint64 at = qint64(*table->RecordBase(slot)) + field.position;
                for (int i = 0; i < field.width; ++i) {
                    if (at + i < length)
                        inField.setBit(at + i);
                }
                const std::optional<int> a = ReadField(before, *table, slot, field).WholeValue();
                const std::optional<int> b = ReadField(after, *table, slot, field).WholeValue();
                if (a != b)
                    differences.fields.append({table, slot, &field, a, b});
            }
        }
    }
    for (qint64 i = 0; i < length; ++i) {
        if (inField.testBit(i))
            continue;
        if (i >= before.size() || i >= after.size() || before.at(i) != after.at(i))
            ++differences.otherBytes;
    }
    return differences;
}

} // namespace SaveLayout
