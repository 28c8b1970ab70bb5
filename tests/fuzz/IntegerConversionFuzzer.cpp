// The integer conversion of a box's text against a plain model of its rules:
// trimmed of codes <= 32, then a sign and decimal digits that fit 32 bits, or
// "$", "x", "X", "0x", "0X" and one to eight hex digits taken as a bit pattern.
#include "FuzzSupport.h"

#include "platform/ConversionError.h"
#include "platform/IntegerConversion.h"

#include <optional>

namespace {
int Hex(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

QString ModelTrim(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

// The report quotes a long text by its start and end around "…", 40
// characters in all, never between the halves of a surrogate pair.
QString ModelShown(const QString &text)
{
    if (text.size() <= 40)
        return text;
    qsizetype head = 24;
    if (text[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = 15;
    if (text[text.size() - tail].isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

std::optional<qint32> Model(const QString &text)
{
    const QString t = ModelTrim(text);
    qsizetype digits = -1;
    if (t.startsWith(u'$') || t.startsWith(u'x') || t.startsWith(u'X'))
        digits = 1;
    else if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X")))
        digits = 2;
    if (digits >= 0) {
        const qsizetype count = t.size() - digits;
        if (count < 1 || count > 8)
            return std::nullopt;
        quint32 bits = 0;
        for (qsizetype i = digits; i < t.size(); ++i) {
            const int d = Hex(t[i].unicode());
            if (d < 0)
                return std::nullopt;
            bits = bits * 16 + quint32(d);
        }
        return qint32(bits);
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > (qint64(1) << 31)) // beyond either bound; stop before overflow
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return qint32(value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = FuzzText(data, size);
    const std::optional<qint32> expected = Model(text);
    const std::optional<qint32> got = TryStrToInt(text);
    FUZZ_CHECK(got == expected, "TryStrToInt(\"%s\") gave %s%d, model %s%d", Printable(text).constData(),
               got ? "" : "none ", got.value_or(0), expected ? "" : "none ", expected.value_or(0));

    try {
        const qint32 value = StrToInt(text);
        FUZZ_CHECK(expected && value == *expected, "StrToInt(\"%s\") gave %d",
                   Printable(text).constData(), value);
    } catch (const ConversionError &error) {
        const QString message =
            QStringLiteral("'") + ModelShown(ModelTrim(text)) + QStringLiteral("' は整数ではありません");
        FUZZ_CHECK(!expected, "StrToInt(\"%s\") raised for %d", Printable(text).constData(), *expected);
        FUZZ_CHECK(error.Message() == message, "StrToInt(\"%s\") raised \"%s\"",
                   Printable(text).constData(), Printable(error.Message()).constData());
    }
    return 0;
}
