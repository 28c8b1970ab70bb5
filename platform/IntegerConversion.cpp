// The old run-time library's integer conversion, rule for rule.
#include "platform/IntegerConversion.h"

#include "platform/ConversionError.h"
#include "platform/Trim.h"

namespace {
// Turns text into a signed 32-bit integer, or reports that it is none. TryStrToInt trims the text
// and picks the hex or the decimal parser by its prefix; each parser gives an empty optional for a
// text it cannot take whole. StrToInt builds on it, returning the value or throwing with a message
// that ShownPartOf keeps short.
int HexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One to eight hex digits, taken as a 32-bit pattern.
std::optional<qint32> ParseHex(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    // Unsigned, so the shifts may fill the top bit; eight digits of four bits are exactly 32, so
    // no digit is ever shifted out.
    quint32 value = 0;
    for (QChar ch : digits) {
        const int digit = HexDigit(ch);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | quint32(digit);
    }
    return static_cast<qint32>(value);
}

std::optional<qint32> ParseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    const qint64 limit = negative ? 2147483648LL : 2147483647LL;
    qint64 value = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Tested after each digit, so value stays near ten times the limit at most and qint64
        // cannot overflow, however long the text.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -value : value);
}
} // namespace

std::optional<qint32> TryStrToInt(const QString &text)
{
    const QString trimmed = Trim(text);
    const QStringView view(trimmed);
    // The prefix must come first: "-$10" goes to ParseDecimal and fails at the "$".
    if (view.startsWith(u'$') || view.startsWith(u'x') || view.startsWith(u'X'))
        return ParseHex(view.mid(1));
    if (view.startsWith(u"0x") || view.startsWith(u"0X"))
        return ParseHex(view.mid(2));
    return ParseDecimal(view);
}

QString ShownPartOf(const QString &text)
{
    if (text.size() <= kLongestShown)
        return text;
    // Never a cut between the two halves of a character outside the BMP.
    qsizetype head = kShownHead;
    if (text.at(head - 1).isHighSurrogate())
        --head;
    // One unit is kept for the "…": 40 - 24 - 1 leaves 15 for the tail. A surrogate dropped at
    // either cut makes the result a unit shorter.
    qsizetype tail = kLongestShown - kShownHead - 1;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

qint32 StrToInt(const QString &text)
{
    if (const std::optional<qint32> value = TryStrToInt(text))
        return *value;
    throw ConversionError(QStringLiteral("'%1' は整数ではありません").arg(ShownPartOf(Trim(text))));
}
