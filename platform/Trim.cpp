// The old run-time library's Trim.
#include "platform/Trim.h"

namespace {
bool IsTrimmed(QChar ch)
{
    return ch.unicode() <= 32;
}
} // namespace

QString Trim(const QString &text)
{
    // The second loop stops at first, so a text of nothing but blanks gives an empty string, not a
    // negative length.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsTrimmed(text.at(first)))
        ++first;
    while (last > first && IsTrimmed(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}
