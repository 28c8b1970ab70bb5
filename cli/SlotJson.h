#pragma once
// The JSON of the slot tables: what export and show --json print, what
// import reads back, and the differences diff and history --json print.
#include "cli/SlotNames.h"
#include "save/SaveDifferences.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class SaveImage;

namespace SlotJson {

// A save's JSON is a few dozen KiB; an import reads no more than this.
inline constexpr qint64 kMaximumSize = 1024 * 1024;

// {"size", "shortFile", "characters": [...], "mecha": [...]}: every slot with
// its number, tab caption and fields; a field past the image's end is null,
// a type list entry only where the type has one.
QJsonObject Slots(const QByteArray &image);

// One field value an import asks for.
struct ImportedValue {
    const SlotNames::Table *table = nullptr;
    int slot = 0;
    int field = 0;
    std::optional<qint64> value; // nothing for null: nothing is written
    QString shown;               // the value as the document gave it
    QString place;               // ".characters[3].level"
};

struct ImportRequest {
    QList<ImportedValue> values;
    QString error; // what is wrong with the document and where; empty when nothing
};

// Reads any subset of the document Slots makes; what only describes (sizes,
// tab captions, type list entries) is passed over. A value is a whole
// number, a text in the editors' integer rules, or null. A document over
// kMaximumSize, nested deeper than JsonKeys::kMaximumDepth, or with a key
// twice in one object, is refused.
ImportRequest ParseImport(const QByteArray &json);

// What an import of request does to image: the values that differ from
// the image's (a field past its end always does), each checked against
// its entry range. place names the source in the problems
// ("standard input: .characters[1].exp: 100 ... is outside 0 to 99.").
struct ImportPlan {
    QList<ImportedValue> changes;
    QStringList problems; // when any, nothing may be written
    qint64 needed = 0;    // one past the last byte the changes write
};
ImportPlan PlanImport(const ImportRequest &request, const QByteArray &image, const QString &place);
// Writes the plan's changes into image.
void ApplyImport(const ImportPlan &plan, SaveImage &image);

// The differing fields, slot by slot, with the two values under the keys
// first and second (null where a field lies past an image's end), and
// "otherBytes".
QJsonObject Differences(const SaveLayout::SaveDifferences &differences, const QString &first,
                        const QString &second);

} // namespace SlotJson
