#pragma once
// Qt's JSON reader keeps the last of two equal keys in an object and drops
// the first without a word; an import must not, so the keys are looked at
// in the text itself.
#include <QByteArray>
#include <QString>

namespace JsonKeys {

// The place of the first key that an object of json holds twice
// (".characters[1].level"), or an empty text when no object does. json
// must be a valid JSON text.
QString FirstRepeated(const QByteArray &json);

} // namespace JsonKeys
