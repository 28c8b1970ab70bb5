#pragma once
// Qt's JSON reader keeps the last of two equal keys in an object and drops
// the first without a word, and it nests as deep as the text asks; an import
// must do neither, so the text itself is looked at before and after Qt reads
// it. Both looks hold no more than the keys of the objects they are inside.
#include <QByteArray>
#include <QString>

#include <optional>

namespace JsonKeys {

// The deepest an import's document may nest its objects and arrays; a
// save's JSON nests three levels.
inline constexpr int kMaximumDepth = 64;

// The place of the first object or array of json that stands deeper than
// depth levels (".characters[0].a.b"), or nothing when none does. json need
// not be valid JSON.
std::optional<QString> FirstTooDeep(const QByteArray &json, int depth);

// The place of the first key that an object of json holds twice
// (".characters[1].level"), or an empty text when no object does. json
// must be a valid JSON text.
QString FirstRepeated(const QByteArray &json);

} // namespace JsonKeys
