// The keys of every object of a JSON text, in the order they stand.
#include "cli/JsonKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>

namespace JsonKeys {

namespace {

// One object or array the scan is inside, with the place it stands at.
struct Level {
    bool object = false;
    QString place;
    QSet<QString> keys;
    int index = 0;         // an array's current element
    bool wantsKey = false; // an object's next string is a key
    QString lastKey;
};

// The text of a JSON string token (its quotes included), as Qt decodes it.
QString Decoded(const QByteArray &token)
{
    const QJsonDocument document = QJsonDocument::fromJson('[' + token + ']');
    return document.array().at(0).toString();
}

QString PlaceOfValue(const Level &level)
{
    return level.object ? level.place + u'.' + level.lastKey
                        : QStringLiteral("%1[%2]").arg(level.place).arg(level.index);
}

} // namespace

QString FirstRepeated(const QByteArray &json)
{
    QList<Level> levels;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            if (levels.isEmpty() || !levels.last().object || !levels.last().wantsKey)
                continue;
            Level &level = levels.last();
            level.lastKey = Decoded(json.mid(start, i - start + 1));
            level.wantsKey = false;
            if (level.keys.contains(level.lastKey))
                return level.place + u'.' + level.lastKey;
            level.keys.insert(level.lastKey);
        } else if (c == '{' || c == '[') {
            const QString place = levels.isEmpty() ? QString() : PlaceOfValue(levels.last());
            levels.append(Level{c == '{', place, {}, 0, c == '{', QString()});
        } else if (c == '}' || c == ']') {
            if (!levels.isEmpty())
                levels.removeLast();
        } else if (c == ',' && !levels.isEmpty()) {
            if (levels.last().object)
                levels.last().wantsKey = true;
            else
                ++levels.last().index;
        }
    }
    return QString();
}

} // namespace JsonKeys
