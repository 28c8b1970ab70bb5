#pragma once
// Tells UTC times as the version list shows them in local time,
// "2026/12/20 22:05:01", exactly as QDateTime::toLocalTime() and
// toString("yyyy/MM/dd HH:mm:ss") tell them, DST included. Asking the
// system for each time costs more than the rest of a row, so the offset
// is asked once per hour of UTC time and kept while that hour holds no
// change of offset.
#include <QDateTime>
#include <QString>

#include <optional>

class LocalTimeText {
public:
    QString Of(const QDateTime &utc);

private:
    static QString format(const QDateTime &wall);

    std::optional<qint64> hour_; // the hour of UTC time asked last, in hours since the epoch
    bool known_ = false;         // whether one offset holds for all of that hour
    int offset_ = 0;             // seconds east of UTC
};
