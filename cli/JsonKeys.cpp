// The keys and the nesting of a JSON text, in the order they stand.
#include "cli/JsonKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>

namespace JsonKeys {

namespace {

// One object or array the scan is inside. Its place is not kept: it is the
// steps of the levels above, built only for a finding, so that a deep
// document with long keys costs no more than its keys.
struct Level {
    bool object = false;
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

// The place of the value the innermost level is at.
QString PlaceOf(const QList<Level> &levels)
{
    QString place;
    for (const Level &level : levels)
        place += level.object ? u'.' + level.lastKey : QStringLiteral("[%1]").arg(level.index);
    return place;
}

// Walks json's objects, arrays and keys. onOpen(levels) is called before a
// level is entered and onKey(levels) after the innermost object's lastKey
// is set; either stops the walk by returning true.
template <class OnOpen, class OnKey>
void Walk(const QByteArray &json, OnOpen &&onOpen, OnKey &&onKey)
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
            if (onKey(levels))
                return;
            level.keys.insert(level.lastKey);
        } else if (c == '{' || c == '[') {
            if (onOpen(levels))
                return;
            levels.append(Level{c == '{', {}, 0, c == '{', QString()});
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
}

} // namespace

std::optional<QString> FirstTooDeep(const QByteArray &json, int depth)
{
    std::optional<QString> found;
    Walk(
        json,
        [&](const QList<Level> &levels) {
            if (levels.size() < depth)
                return false;
            found = PlaceOf(levels);
            return true;
        },
        [](const QList<Level> &) { return false; });
    return found;
}

QString FirstRepeated(const QByteArray &json)
{
    QString found;
    Walk(
        json, [](const QList<Level> &) { return false; },
        [&](const QList<Level> &levels) {
            if (!levels.last().keys.contains(levels.last().lastKey))
                return false;
            found = PlaceOf(levels);
            return true;
        });
    return found;
}

} // namespace JsonKeys
