// The slot tables as the JSON of show --json and export, and back.
#include "cli/SlotJson.h"

#include "cli/CliText.h"
#include "cli/JsonKeys.h"
#include "platform/IntegerConversion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace SlotJson {

namespace {

// Turns slot tables into JSON and brings edited JSON back into a save. Slots writes the document;
// the way back has three steps to be taken in order. ParseImport checks the text and collects
// values, PlanImport holds them against an image and sorts them into changes and problems, and
// ApplyImport writes the changes. The image is not touched before the last step, so a caller can
// stop on an error or a problem with nothing altered. Differences stands apart and gives a
// comparison of two saves as JSON.
const QString kSlot = QStringLiteral("slot");
const QString kTab = QStringLiteral("tab");
const QString kTypeEntry = QStringLiteral("typeEntry");
const QString kSize = QStringLiteral("size");
const QString kShortFile = QStringLiteral("shortFile");

QJsonValue JsonValue(const std::optional<int> &value)
{
    // A value that is not there becomes null, which ReadValue accepts and PlanImport skips, so the
    // export of a short file can be imported again.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

bool IsTypeList(const SaveLayout::Field &field)
{
    return field.kind == SaveLayout::FieldKind::TypeList;
}

// Line and column of a byte offset, for a message a person can find.
QString PlaceOfOffset(const QByteArray &json, int offset)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < json.size(); ++i) {
        if (json.at(i) == '\n') {
            ++line;
            column = 1;
        } else if ((uchar(json.at(i)) & 0xC0) != 0x80) {
            // UTF-8 continuation bytes (10xxxxxx) are not counted, so a character of three bytes
            // moves the column by one.
            ++column;
        }
    }
    return CliText::tr("line %1, column %2").arg(line).arg(column);
}

// Larger than any field can hold, and still exact in a double.
constexpr double kHuge = 1e15;

// A whole number, a text the editors would take as an integer, or null.
bool ReadValue(const QJsonValue &json, ImportedValue &value, QString &error)
{
    if (json.isNull()) {
        // value.value stays empty, which means leave the field as it is.
        value.shown = QStringLiteral("null");
        return true;
    }
    if (json.isDouble()) {
        const double number = json.toDouble();
        // Seventeen digits are enough to tell any two doubles apart, so the message shows the
        // number that was really read.
        value.shown = QString::number(number, 'g', 17);
        if (std::floor(number) != number) {
            error = CliText::tr("%1: %2 is not a whole number.").arg(value.place, value.shown);
            return false;
        }
        // Converting a double outside the range of qint64 is undefined, so 1e300 becomes 1e15
        // first. That is still too large for a field, and PlanImport reports it with the text in
        // shown, not the clamped number.
        value.value = qint64(std::clamp(number, -kHuge, kHuge));
        return true;
    }
    if (json.isString()) {
        value.shown = json.toString();
        const std::optional<qint32> number = TryStrToInt(value.shown);
        if (!number) {
            error = CliText::tr("%1: '%2' is not an integer.").arg(value.place, value.shown);
            return false;
        }
        value.value = *number;
        return true;
    }
    error = CliText::tr("%1: expected a number, a text with an integer, or null.").arg(value.place);
    return false;
}

// Sets slot only on success. Unlike a field's value, a slot number given as a text such as "3" is
// refused.
bool ReadSlot(const QJsonObject &record, const QString &place, int &slot, QString &error)
{
    const QJsonValue json = record.value(kSlot);
    if (json.isUndefined()) {
        error = CliText::tr("%1: the slot number is missing.").arg(place);
        return false;
    }
    // The range and the fraction are checked on the double, so int() below sees only whole numbers
    // from 0 to kSlotCount - 1.
    const double number = json.toDouble(-1);
    if (!json.isDouble() || std::floor(number) != number || number < 0
        || number >= SaveLayout::kSlotCount) {
        error = CliText::tr("%1.slot: expected a slot number from 0 to %2.")
                    .arg(place)
                    .arg(SaveLayout::kSlotCount - 1);
        return false;
    }
    slot = int(number);
    return true;
}

// Appends to request.values as it goes. On false the values read before the error are still there,
// so request.error has to be looked at first.
bool ReadTable(const SlotNames::Table &table, const QJsonValue &json, ImportRequest &request)
{
    const QString place = u'.' + table.jsonKey;
    if (!json.isArray()) {
        request.error = CliText::tr("%1: expected an array of slots.").arg(place);
        return false;
    }
    QSet<int> seen;
    const QJsonArray records = json.toArray();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(place).arg(i);
        if (!records.at(i).isObject()) {
            request.error = CliText::tr("%1: expected an object with a slot number.").arg(at);
            return false;
        }
        const QJsonObject record = records.at(i).toObject();
        int slot = 0;
        if (!ReadSlot(record, at, slot, request.error))
            return false;
        // Two records for one slot are separate objects, so the search for repeated keys cannot
        // find them; let through, they could set one field to two values.
        if (seen.contains(slot)) {
            request.error = CliText::tr("%1: slot %2 is given twice.").arg(at).arg(slot);
            return false;
        }
        seen.insert(slot);
        for (auto it = record.begin(); it != record.end(); ++it) {
            const QString key = it.key();
            // Slots derives the tab and the type's entry from the slot and the type number, so an
            // import ignores them, even when edited. typeEntry in a character slot is an unknown
            // field.
            if (key == kSlot || key == kTab
                || (key == kTypeEntry && table.table == &SaveLayout::MechaTable()))
                continue;
            const int field = table.FieldNamed(key);
            if (field < 0) {
                request.error =
                    CliText::tr("%1.%2: unknown field; a %3 slot has %4.")
                        .arg(at, key, table.name, table.FieldNames().join(QStringLiteral(", ")));
                return false;
            }
            ImportedValue value{&table, slot, field, std::nullopt, QString(), at + u'.' + key};
            if (!ReadValue(it.value(), value, request.error))
                return false;
            request.values.append(value);
        }
    }
    return true;
}

} // namespace

QJsonObject Slots(const QByteArray &image)
{
    QJsonObject document;
    document.insert(kSize, QJsonValue(qint64(image.size())));
    bool shortFile = false;
    for (const SlotNames::Table &table : SlotNames::Tables()) {
        // One table reaching past the end of the image is enough to set the flag for the whole
        // document.
        shortFile = shortFile || image.size() < table.table->EndOfLastField();
        QJsonArray records;
        for (int slot = 0; slot < SaveLayout::kSlotCount; ++slot) {
            QJsonObject record;
            record.insert(kSlot, slot);
            record.insert(kTab, SaveLayout::TabCaptions().at(slot));
            for (int i = 0; i < table.table->fields.size(); ++i) {
                const SaveLayout::Field &field = table.FieldAt(i);
                const std::optional<int> value =
                    SaveLayout::ReadField(image, *table.table, slot, field).WholeValue();
                record.insert(field.name, JsonValue(value));
                // A type number beyond the list keeps its number and merely gets no typeEntry; the
                // test also keeps at() within the list.
                if (IsTypeList(field) && value && *value < SaveLayout::MechaTypeNames().size())
                    record.insert(kTypeEntry, SaveLayout::MechaTypeNames().at(*value));
            }
            records.append(record);
        }
        document.insert(table.jsonKey, records);
    }
    document.insert(kShortFile, shortFile);
    return document;
}

// Stops at the first error, and the checks build on each other: size before any scan of the text,
// depth before Qt parses it, repeated keys once the text is known to be valid JSON. A caller must
// test error before using values, which may be partly filled.
ImportRequest ParseImport(const QByteArray &json)
{
    ImportRequest request;
    if (json.size() > kMaximumSize) {
        request.error =
            CliText::tr("the document is larger than %1 KiB, more than a save's JSON can be.")
                .arg(kMaximumSize / 1024);
        return request;
    }
    // Before Qt reads it: Qt nests as deep as the text asks.
    if (const std::optional<QString> deep = JsonKeys::FirstTooDeep(json, JsonKeys::kMaximumDepth)) {
        request.error =
            CliText::tr("%1: the document nests deeper than %2 levels of objects and arrays.")
                .arg(*deep)
                .arg(JsonKeys::kMaximumDepth);
        return request;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        request.error = CliText::tr("%1: this is not JSON: %2.")
                            .arg(PlaceOfOffset(json, parseError.offset), parseError.errorString());
        return request;
    }
    const QString twice = JsonKeys::FirstRepeated(json);
    if (!twice.isEmpty()) {
        request.error = CliText::tr("%1: the key is given twice in one object.").arg(twice);
        return request;
    }
    if (!document.isObject()) {
        request.error = CliText::tr("The document must be an object with \"characters\" or \"mecha\".");
        return request;
    }
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it) {
        // These two describe the exported file and are not settings, so an import passes over
        // them.
        if (it.key() == kSize || it.key() == kShortFile)
            continue;
        bool known = false;
        for (const SlotNames::Table &table : SlotNames::Tables()) {
            if (it.key() != table.jsonKey)
                continue;
            known = true;
            if (!ReadTable(table, it.value(), request))
                return request;
        }
        if (!known) {
            request.error =
                CliText::tr(".%1: unknown key; the document has \"characters\" and \"mecha\".")
                    .arg(it.key());
            return request;
        }
    }
    // An empty object also ends here, without an error and without values.
    return request;
}

// Only reads the image. Unlike ParseImport it goes on after a bad value, so plan.problems names
// all of them at once.
ImportPlan PlanImport(const ImportRequest &request, const QByteArray &image, const QString &place)
{
    ImportPlan plan;
    for (const ImportedValue &value : request.values) {
        if (!value.value)
            continue;
        const SaveLayout::Field &field = value.table->FieldAt(value.field);
        const SaveLayout::FieldRead now =
            SaveLayout::ReadField(image, *value.table->table, value.slot, field);
        // Tested before the range, so a value the save already holds is no problem even when it
        // lies outside the limits; importing an unedited export changes nothing. A field past the
        // file's end has no value to be equal to.
        if (now.inFile && qint64(now.value) == *value.value)
            continue;
        if (*value.value < 0 || *value.value > field.entryMaximum) {
            plan.problems << CliText::tr("%1: %2 (%3 slot %4, %5) is outside %6.")
                                 .arg(place + QStringLiteral(": ") + value.place, value.shown,
                                      value.table->name)
                                 .arg(value.slot)
                                 .arg(field.name,
                                      CliText::tr("%1 to %2").arg(0).arg(field.entryMaximum));
            continue;
        }
        // The length the file must have to hold the changes: a field at position 4, 2 bytes wide,
        // in a record at 100 needs 106 bytes, and the largest such end wins. ReadSlot has already
        // held the slot within the table.
        plan.needed = std::max(plan.needed, qint64(*value.table->table->RecordBase(value.slot))
                                                + field.position + field.width);
        plan.changes.append(value);
    }
    return plan;
}

// Checks nothing itself: it relies on PlanImport having held each change between 0 and the field's
// maximum. changes can be filled while problems is not empty, so the caller has to look at
// problems first.
void ApplyImport(const ImportPlan &plan, SaveImage &image)
{
    for (const ImportedValue &change : plan.changes)
        SaveLayout::WriteField(image, *change.table->table, change.slot,
                               change.table->FieldAt(change.field), int(*change.value));
}

// first and second become keys beside table, slot, tab and field, so they must differ from those
// and from each other, or one entry would replace another. A side whose file ends before the field
// is null.
QJsonObject Differences(const SaveLayout::SaveDifferences &differences, const QString &first,
                        const QString &second)
{
    QJsonArray fields;
    for (const SaveLayout::FieldDifference &difference : differences.fields) {
        const SlotNames::Table &table = SlotNames::Of(*difference.table);
        QJsonObject entry;
        entry.insert(QStringLiteral("table"), table.name);
        entry.insert(kSlot, difference.slot);
        entry.insert(kTab, SaveLayout::TabCaptions().at(difference.slot));
        entry.insert(QStringLiteral("field"), difference.field->name);
        entry.insert(first, JsonValue(difference.before));
        entry.insert(second, JsonValue(difference.after));
        fields.append(entry);
    }
    QJsonObject document;
    document.insert(QStringLiteral("fields"), fields);
    document.insert(QStringLiteral("otherBytes"), QJsonValue(differences.otherBytes));
    return document;
}

} // namespace SlotJson
