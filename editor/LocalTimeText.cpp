// Tells UTC times in local time, asking the system once per hour of them.
#include "editor/LocalTimeText.h"

namespace {

constexpr qint64 kHourMs = qint64(3600) * 1000;

void PutDigits(QChar *&out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(u'0' + value % 10);
    out += digits;
}

// Returns the local offset at ms as toLocalTime() tells it: read from the
// wall clock it gives, as asking the local time for its offset converts again.
int OffsetAt(qint64 ms)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDateTime local = utc.toLocalTime();
    return int((QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() - ms) / 1000);
}

} // namespace

QString LocalTimeText::format(const QDateTime &wall)
{
    const QDate date = wall.date();
    const QTime time = wall.time();
    // Years beyond four digits or before year 1 are told by Qt itself.
    if (date.year() < 1 || date.year() > 9999)
        return wall.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    PutDigits(out, date.year(), 4);
    *out++ = u'/';
    PutDigits(out, date.month(), 2);
    *out++ = u'/';
    PutDigits(out, date.day(), 2);
    *out++ = u' ';
    PutDigits(out, time.hour(), 2);
    *out++ = u':';
    PutDigits(out, time.minute(), 2);
    *out++ = u':';
    PutDigits(out, time.second(), 2);
    return text;
}

QString LocalTimeText::Of(const QDateTime &utc)
{
    if (!utc.isValid() || utc.timeSpec() != Qt::UTC)
        return utc.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const qint64 ms = utc.toMSecsSinceEpoch();
    const qint64 hour = ms >= 0 ? ms / kHourMs : -((-ms + kHourMs - 1) / kHourMs);
    if (hour != hour_) {
        // The same offset at the hour's first and last millisecond is taken
        // for the whole hour; where they differ, each time is asked alone.
        hour_ = hour;
        const int atFirst = OffsetAt(hour * kHourMs);
        const int atLast = OffsetAt(hour * kHourMs + kHourMs - 1);
        known_ = atFirst == atLast;
        offset_ = atFirst;
    }
    if (!known_)
        return format(utc.toLocalTime());
    // The wall clock as a UTC time shifted by the offset reads the same fields.
    return format(utc.addSecs(offset_));
}
