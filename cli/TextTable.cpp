// Aligned text tables for the terminal.
#include "cli/TextTable.h"

#include <algorithm>

namespace {

// East Asian wide and full-width ranges, as terminals draw them.
bool IsWide(char32_t c)
{
    // Takes whole code points, since the last range lies above 0xFFFF, where UTF-16 needs two
    // units.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
           || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
           || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
           || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
           || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
           || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int DisplayWidth(const QString &text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += IsWide(c) ? 2 : 1;
    return width;
}

QString TextTable::Render() const
{
    QList<int> widths;
    for (const QStringList &row : rows_) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Rows may differ in length; a longer one adds columns as it is met.
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    QString text;
    for (const QStringList &row : rows_) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Padding is counted in cells, not in characters: in a column of 6 cells, 主 gets 4
            // blanks.
            const QString padding(widths[i] - DisplayWidth(row[i]), u' ');
            if (i > 0)
                line += QStringLiteral("  ");
            // value() gives false past the end of the flags, so a column without a flag is aligned
            // to the left.
            line += rightAligned_.value(i) ? padding + row[i] : row[i] + padding;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

namespace {

// A piece of text a line may end after: a word, or one wide character
// (Japanese breaks between any two), with the punctuation that closes it.
struct Unit {
    QString text;
    bool blankBefore = false;
};

bool ClosesUnit(QChar c)
{
    return QStringLiteral("。、）」』，．！？").contains(c);
}

QList<Unit> Units(const QString &text)
{
    QList<Unit> units;
    bool blank = false;
    bool lastWide = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\n') {
            // A run of blanks and newlines shrinks to one flag, and leading ones vanish, so line
            // breaks in the text are not kept.
            blank = !units.isEmpty();
            continue;
        }
        QString piece(c);
        // Keeps a surrogate pair in one piece, so its width is measured correctly and no line
        // breaks inside it.
        if (c.isHighSurrogate() && i + 1 < text.size())
            piece += text.at(++i);
        const bool wide = DisplayWidth(piece) == 2;
        // For "ab 主。人" the units are "ab", "主。" with a blank before it, and "人": the full stop is
        // wide but stays with what it closes.
        const bool startsUnit = units.isEmpty() || blank || ((wide || lastWide) && !ClosesUnit(c));
        if (startsUnit)
            units.append({piece, blank});
        else
            units.last().text += piece;
        blank = false;
        lastWide = wide;
    }
    return units;
}

} // namespace

QString Wrapped(const QString &text, int width, int indent, int firstColumn)
{
    QString result;
    int column = firstColumn;
    // True even when firstColumn is above 0, so the first unit stays on the line already begun,
    // however little room is left.
    bool lineEmpty = true;
    for (const Unit &unit : Units(text)) {
        const int cells = DisplayWidth(unit.text);
        const int gap = unit.blankBefore ? 1 : 0;
        // A line may be filled exactly. At width 10, "hello world" needs 5 + 1 + 5 = 11 cells and
        // breaks; the blank is then dropped.
        if (!lineEmpty && column + gap + cells > width) {
            result += u'\n' + QString(indent, u' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty && gap > 0) {
            result += u' ';
            ++column;
        }
        result += unit.text;
        column += cells;
        lineEmpty = false;
    }
    return result;
}

QString DefinitionList(const QList<std::pair<QString, QString>> &rows, int width)
{
    int termWidth = 0;
    for (const auto &[term, description] : rows)
        termWidth = std::max(termWidth, DisplayWidth(term));
    // A narrow terminal still gets a column of some words for the descriptions.
    const int indent = std::min(2 + termWidth + 2, std::max(width - 30, 8));
    QString text;
    for (const auto &[term, description] : rows) {
        QString line = QStringLiteral("  ") + term;
        const int used = 2 + DisplayWidth(term);
        // A term needs two blanks after it, or its description starts on the next line. With width
        // 40 and a longest term of 20 cells, indent is min(24, 10) = 10: a term of 6 cells shares
        // its line, one of 7 does not.
        if (used + 2 > indent) {
            text += line + u'\n' + QString(indent, u' ') + Wrapped(description, width, indent, indent)
                    + u'\n';
            continue;
        }
        text +=
            line + QString(indent - used, u' ') + Wrapped(description, width, indent, indent) + u'\n';
    }
    return text;
}
