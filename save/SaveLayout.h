#pragma once
// Where the character and mecha records lie in a save file and which of their
// bytes the editor windows show and store. The windows walk these lists, so
// every number of the layout is written here once. Needs Qt Core only.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class SaveImage;

namespace SaveLayout {

// Both tables hold 32 slots, 0 (the protagonist) to 31.
inline constexpr int kSlotCount = 32;

// Tells how a field is shown: a text box with a decimal number, or the type list.
enum class FieldKind { Box, TypeList };

struct Field {
    FieldKind kind = FieldKind::Box;
    int position = 0;     // counts from the record base
    int width = 1;        // is 1 byte, or 2 bytes little-endian
    int entryMaximum = 0; // bounds what a user may type: 0 to entryMaximum
    QString label;        // stands beside the control
    QString rangeMessage; // is shown when a typed value lies outside the entry range
    QString name;         // names the field in the command line and its JSON: "level"

    // Returns the largest value the field's bytes can hold: 255 or 65535.
    int WidthMaximum() const { return width == 2 ? 0xFFFF : 0xFF; }
};

struct SlotTable {
    int firstBase = 0;   // is the record base of slot 0
    int stride = 0;      // counts the bytes from one record to the next
    QList<Field> fields; // come in the order the windows show and store them

    // Returns the record base of the slot; nothing for a number outside 0 to 31.
    std::optional<qint32> RecordBase(int slot) const;
    // Returns one past the highest byte any field of any slot occupies.
    int EndOfLastField() const;
};

const SlotTable &CharacterTable();
const SlotTable &MechaTable();

// Returns one caption a slot: "主人公", then "１" to "３１" in full-width digits.
const QStringList &TabCaptions();

// Returns the 29 entries of the type list: "×" for 0, then "1" to "28".
const QStringList &MechaTypeNames();

// Holds one field of one slot as the save image reads it: a byte past the end of
// the file reads as 0, and so does a whole field of a slot outside 0 to 31.
struct FieldRead {
    int value = 0;
    // Is true when every byte of the field lies inside the file.
    bool inFile = false;

    // Returns the value where the field lies wholly inside the file, else
    // nothing: so the listings and comparisons tell a field the file is too short for.
    std::optional<int> WholeValue() const { return inFile ? std::optional<int>(value) : std::nullopt; }
};

// Reads one field of one slot from a save's bytes, decoded by the save
// image's one decoder; every reader of a field's value goes through it.
FieldRead ReadField(const QByteArray &image, const SlotTable &table, int slot, const Field &field);
// Reads the same from the save image after moving its record base to the
// slot, as a window does before it shows one.
FieldRead ReadField(SaveImage &image, const SlotTable &table, int slot, const Field &field);

// Writes one field with its own width (one byte, or two little-endian) after
// moving the image's record base to the slot; a slot outside 0 to 31 writes
// nothing. The value is cut to the field's width: callers check the range first.
void WriteField(SaveImage &image, const SlotTable &table, int slot, const Field &field, int value);

} // namespace SaveLayout
