// Reading the help layer's own help file format.
#include "widgets/HelpFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

const QString kMark = QStringLiteral("KORVANE HELP 1");

} // namespace

std::optional<HelpFile> HelpFile::Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed tells an oversized file without reading it whole.
    const QByteArray bytes = file.read(kMaximumSize + 1);
    // A read error can leave a short or empty result, so the size alone does not show that the
    // whole file came in.
    if (bytes.size() > kMaximumSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return Parse(bytes);
}

std::optional<HelpFile> HelpFile::Parse(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding runs when the result becomes a QString, so hasError() has its answer only after
    // this line. Stateless makes a character cut off at the end an error too. A leading byte-order
    // mark is dropped here, so it cannot spoil the comparison with kMark.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.first() != kMark)
        return std::nullopt;

    // At most nine digits keep toInt() in range: 999999999 fits an int. A line such as @1234567890
    // does not match and becomes text of the current topic.
    static const QRegularExpression topicStart(QStringLiteral("^@([0-9]{1,9})$"));
    HelpFile file;
    QStringList body;
    // Gives the collected lines to the last topic, so it must run before the next one is appended
    // and once more after the loop.
    const auto endTopic = [&] {
        // Blank lines between topics keep the file readable; they end none.
        while (!body.isEmpty() && body.last().isEmpty())
            body.removeLast();
        if (!file.topics_.isEmpty())
            file.topics_.last().text = body.join(QLatin1Char('\n'));
        body.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch start = topicStart.match(line);
        if (start.hasMatch()) {
            endTopic();
            file.topics_.append({start.captured(1).toInt(), QString()});
            continue;
        }
        // Text before the first topic belongs to none and is not shown.
        if (!file.topics_.isEmpty())
            body.append(line);
    }
    endTopic();
    if (file.topics_.isEmpty())
        return std::nullopt;
    return file;
}

QString HelpFile::Topic(int context) const
{
    // When two topics share a number, the first in the file wins.
    for (const Page &topic : topics_) {
        if (topic.context == context)
            return topic.text;
    }
    // first() needs a non-empty list; Parse refuses a file without topics.
    return topics_.first().text;
}

QList<int> HelpFile::Contexts() const
{
    QList<int> contexts;
    for (const Page &topic : topics_)
        contexts.append(topic.context);
    return contexts;
}

QString HelpFile::Filled(QString text, const QMap<QString, QString> &facts)
{
    // Facts are replaced in key order, so a value is searched again for later keys: with a = {b}
    // and b = 1, {a} ends as 1.
    for (auto fact = facts.cbegin(); fact != facts.cend(); ++fact)
        text.replace(QLatin1Char('{') + fact.key() + QLatin1Char('}'), fact.value());
    return text;
}
