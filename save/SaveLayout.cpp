// Defines the save layout: the slot tables, their fields, tab captions and the type list.
#include "save/SaveLayout.h"

#include "save/SaveImage.h"

#include <algorithm>

namespace SaveLayout {

namespace {

// Turns a slot number and a field description into a byte position: firstBase + stride * slot +
// position. The two tables and both name lists are built once, on first call, and shared from then
// on. Reads and writes ask RecordBase first, so a slot outside the range never reaches the bytes.
// The read that takes a SaveImage moves its offset, then hands its bytes to the plain read.
const QString kRange99 = QStringLiteral("値が無効です。有効値は（0～99）です。");
const QString kRange999 = QStringLiteral("値が無効です。有効値は（0～999）です。");

// Full-width digits, as the tab captions show slot numbers.
QString FullWidthNumber(int n)
{
    // U+FF10 is the full-width zero, so 31 becomes U+FF13 U+FF11.
    QString text;
    for (const QChar digit : QString::number(n))
        text.append(QChar(0xFF10 + digit.digitValue()));
    return text;
}

} // namespace

std::optional<qint32> SlotTable::RecordBase(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return std::nullopt;
    return firstBase + stride * slot;
}

// Takes the furthest field end, whatever the order of the fields, in the last slot: 27023 + 36 *
// 31 + 23 = 28162 for the mecha table.
int SlotTable::EndOfLastField() const
{
    int end = 0;
    for (const Field &field : fields)
        end = std::max(end, field.position + field.width);
    return firstBase + stride * (kSlotCount - 1) + end;
}

const SlotTable &CharacterTable()
{
    static const SlotTable table{
        31,
        30,
        {
            {FieldKind::Box, 0, 1, 99, QStringLiteral("Ｌｅｖｅｌ"), kRange99, QStringLiteral("level")},
            {FieldKind::Box, 1, 1, 99, QStringLiteral("Ｅｘｐ"), kRange99, QStringLiteral("exp")},
            {FieldKind::Box, 2, 1, 99, QStringLiteral("指揮力"), kRange99, QStringLiteral("command")},
        },
    };
    return table;
}

const SlotTable &MechaTable()
{
    static const SlotTable table{
        27023,
        36,
        {
            {FieldKind::TypeList, 0, 1, 28, QStringLiteral("機体種類"), QString(),
             QStringLiteral("type")},
            {FieldKind::Box, 20, 2, 999, QStringLiteral("耐久力"), kRange999,
             QStringLiteral("durability")},
            {FieldKind::Box, 22, 1, 99, QStringLiteral("機動力"), kRange99, QStringLiteral("mobility")},
        },
    };
    return table;
}

const QStringList &TabCaptions()
{
    static const QStringList captions = [] {
        QStringList list{QStringLiteral("主人公")};
        for (int slot = 1; slot < kSlotCount; ++slot)
            list.append(FullWidthNumber(slot));
        return list;
    }();
    return captions;
}

const QStringList &MechaTypeNames()
{
    static const QStringList names = [] {
        QStringList list{QStringLiteral("×")};
        // The bound comes from the first mecha field, which must stay the type list: with
        // durability first, the list would run to 999. An entry's index equals its value.
        for (int type = 1; type <= MechaTable().fields.first().entryMaximum; ++type)
            list.append(QString::number(type));
        return list;
    }();
    return names;
}

FieldRead ReadField(const QByteArray &image, const SlotTable &table, int slot, const Field &field)
{
    FieldRead read;
    const std::optional<qint32> base = table.RecordBase(slot);
    if (!base)
        return read;
    const qint64 at = qint64(*base) + field.position;
    read.value = int(SaveImage::Decode(image, at, field.width));
    // Durability of slot 0 takes bytes 27043 and 27044, so a file of 27044 bytes gives false here
    // although value is set.
    read.inFile = at >= 0 && at + field.width <= image.size();
    return read;
}

FieldRead ReadField(SaveImage &image, const SlotTable &table, int slot, const Field &field)
{
    if (const std::optional<qint32> base = table.RecordBase(slot))
        image.SetOffset(*base);
    return ReadField(image.Bytes(), table, slot, field);
}

void WriteField(SaveImage &image, const SlotTable &table, int slot, const Field &field, int value)
{
    const std::optional<qint32> base = table.RecordBase(slot);
    if (!base)
        return;
    // The writes below take positions counted from the record base, so the base is set first. A
    // value of 300 in a one-byte field is cut to 44.
    image.SetOffset(*base);
    if (field.width == 2)
        image.WriteWord(quint16(value), field.position);
    else
        image.WriteByte(quint8(value), field.position);
}

} // namespace SaveLayout
