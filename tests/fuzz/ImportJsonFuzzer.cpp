// The import's JSON reader of korvane-cli, with its size and duplicate-key
// rules, against a plain model: a document over the size limit, or not
// valid JSON, is never accepted; an accepted one holds no key twice in any
// object (its members, counted in the text, are all in Qt's tree); and the
// import it plans changes exactly the fields it names whose values are in
// range and differ from the save's, to those values, and no other byte. A
// value out of range that differs refuses the whole import.
#include "FuzzSupport.h"

#include "cli/SlotJson.h"
#include "platform/IntegerConversion.h"
#include "save/SaveImage.h"
#include "save/SaveLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <cmath>

namespace {

// A save-sized image of filler, the same for every run.
const QByteArray &Fixture()
{
    static const QByteArray bytes = [] {
        QByteArray image(28672, '\0');
        quint32 seed = 2047;
        for (char &byte : image) {
            seed = seed * 1103515245u + 12345u;
            byte = char((seed >> 16) & 0xFF);
        }
        return image;
    }();
    return bytes;
}

// The members of every object, as many as the text has name separators
// outside strings.
qsizetype SeparatorsOutsideStrings(const QByteArray &json)
{
    qsizetype count = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ':') {
            ++count;
        }
    }
    return count;
}

qsizetype MembersIn(const QJsonValue &value)
{
    qsizetype count = 0;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            count += 1 + MembersIn(it.value());
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            count += MembersIn(element);
    }
    return count;
}

struct Target {
    const SaveLayout::SlotTable *table;
    int slot;
    int field;
};

// The model's import: the fields the document names with a value, as
// numbers; nothing for null.
QMap<std::tuple<int, int, int>, qint64> NamedValues(const QJsonObject &top)
{
    QMap<std::tuple<int, int, int>, qint64> named;
    const std::pair<QString, const SaveLayout::SlotTable *> tables[] = {
        {QStringLiteral("characters"), &SaveLayout::CharacterTable()},
        {QStringLiteral("mecha"), &SaveLayout::MechaTable()},
    };
    for (int t = 0; t < 2; ++t) {
        const auto &[key, table] = tables[t];
        for (const QJsonValue &record : top.value(key).toArray()) {
            const QJsonObject object = record.toObject();
            const int slot = object.value(QStringLiteral("slot")).toInt();
            for (int f = 0; f < table->fields.size(); ++f) {
                const QJsonValue value = object.value(table->fields[f].name);
                if (value.isDouble())
                    named.insert({t, slot, f}, qint64(std::clamp(value.toDouble(), -1e15, 1e15)));
                else if (value.isString())
                    named.insert({t, slot, f}, *TryStrToInt(value.toString()));
            }
        }
    }
    return named;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const SlotJson::ImportRequest request = SlotJson::ParseImport(json);
    if (!request.error.isEmpty())
        return 0;

    FUZZ_CHECK(json.size() <= SlotJson::kMaximumSize, "a document of %lld bytes was accepted",
               static_cast<long long>(json.size()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject(),
               "invalid JSON was accepted: %s", Printable(error.errorString()).constData());
    const qsizetype members = MembersIn(document.object());
    const qsizetype separators = SeparatorsOutsideStrings(json);
    FUZZ_CHECK(members == separators,
               "a key given twice was accepted: %lld members in the text, %lld read",
               static_cast<long long>(separators), static_cast<long long>(members));

    // The plan on a save, and on a short file (fields past its end differ).
    for (const qsizetype length : {qsizetype(28672), qsizetype(1000)}) {
        const QByteArray original = Fixture().left(length);
        const SlotJson::ImportPlan plan = SlotJson::PlanImport(request, original, QStringLiteral("in"));
        SaveImage image;
        image.SetBytes(original);
        if (plan.problems.isEmpty())
            SlotJson::ApplyImport(plan, image);

        // The model: every named value that differs from the file's.
        SaveImage expected;
        expected.SetBytes(original);
        bool refused = false;
        const auto named = NamedValues(document.object());
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            const auto [t, slot, f] = it.key();
            const SaveLayout::SlotTable &table =
                t == 0 ? SaveLayout::CharacterTable() : SaveLayout::MechaTable();
            const SaveLayout::Field &field = table.fields[f];
            const SaveLayout::FieldRead now = SaveLayout::ReadField(original, table, slot, field);
            if (now.inFile && now.value == it.value())
                continue;
            if (it.value() < 0 || it.value() > field.entryMaximum) {
                refused = true;
                continue;
            }
            SaveLayout::WriteField(expected, table, slot, field, int(it.value()));
        }
        FUZZ_CHECK(refused == !plan.problems.isEmpty(), "refused: model %d, import %d", refused,
                   !plan.problems.isEmpty());
        if (refused) {
            FUZZ_CHECK(image.Bytes() == original, "a refused import changed the image");
            continue;
        }
        FUZZ_CHECK(image.Bytes() == expected.Bytes(),
                   "the import wrote other bytes than the fields it names (%lld against %lld bytes)",
                   static_cast<long long>(image.GetSize()), static_cast<long long>(expected.GetSize()));
        FUZZ_CHECK(plan.needed <= image.GetSize(), "needed %lld past the image's %d bytes",
                   static_cast<long long>(plan.needed), image.GetSize());
    }
    return 0;
}
