// The version list's times in local time: what LocalTimeText tells must be
// what QDateTime::toLocalTime() tells, around changes of offset too, in zones
// that change by an hour, by half an hour, at half past a UTC hour, or never.
#include "editor/LocalTimeText.h"

#include <QTest>

#include <ctime>

namespace {

const QString kFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// Zones as TZ rules, so that they need no zone files.
const char *const kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
const char *const kLordHowe = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";
const char *const kStJohns = "NST3:30NDT,M3.2.0,M11.1.0";

void UseZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

QDateTime Utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

} // namespace

class TestLocalTimeText : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { UseZone("UTC0"); }

    void tellsWhatToLocalTimeTells_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        // Berlin springs forward at 01:00 UTC and falls back at 01:00 UTC.
        QTest::newRow("Berlin before spring") << QByteArray(kBerlin) << "2026-03-29T00:59:59.999Z"
                                              << "2026/03/29 01:59:59";
        QTest::newRow("Berlin at spring") << QByteArray(kBerlin) << "2026-03-29T01:00:00.000Z"
                                          << "2026/03/29 03:00:00";
        QTest::newRow("Berlin after spring") << QByteArray(kBerlin) << "2026-03-29T01:59:59.500Z"
                                             << "2026/03/29 03:59:59";
        QTest::newRow("Berlin before fall") << QByteArray(kBerlin) << "2026-10-25T00:59:59.000Z"
                                            << "2026/10/25 02:59:59";
        QTest::newRow("Berlin at fall") << QByteArray(kBerlin) << "2026-10-25T01:00:00.000Z"
                                        << "2026/10/25 02:00:00";
        QTest::newRow("Berlin winter") << QByteArray(kBerlin) << "2026-12-20T13:05:01.123Z"
                                       << "2026/12/20 14:05:01";
        // Lord Howe moves by half an hour, at half past a UTC hour in spring.
        QTest::newRow("Lord Howe before spring") << QByteArray(kLordHowe) << "2026-10-03T15:29:59.999Z"
                                                 << "2026/10/04 01:59:59";
        QTest::newRow("Lord Howe at spring") << QByteArray(kLordHowe) << "2026-10-03T15:30:00.000Z"
                                             << "2026/10/04 02:30:00";
        QTest::newRow("Lord Howe before fall") << QByteArray(kLordHowe) << "2026-04-04T14:59:59.000Z"
                                               << "2026/04/05 01:59:59";
        QTest::newRow("Lord Howe at fall") << QByteArray(kLordHowe) << "2026-04-04T15:00:00.000Z"
                                           << "2026/04/05 01:30:00";
        // St. John's is half an hour off the hour all year.
        QTest::newRow("St. John's winter") << QByteArray(kStJohns) << "2026-01-10T03:15:00.000Z"
                                           << "2026/01/09 23:45:00";
        QTest::newRow("St. John's at spring") << QByteArray(kStJohns) << "2026-03-08T05:30:00.000Z"
                                              << "2026/03/08 03:00:00";
        QTest::newRow("Tokyo, the day turning") << QByteArray("JST-9") << "2026-12-31T15:00:00.000Z"
                                                << "2027/01/01 00:00:00";
        QTest::newRow("UTC") << QByteArray("UTC0") << "2026-12-20T13:05:01.123Z"
                             << "2026/12/20 13:05:01";
    }
    void tellsWhatToLocalTimeTells()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, time);
        QFETCH(QString, shown);
        UseZone(zone);
        const QDateTime utc = Utc(time);
        QVERIFY(utc.isValid());
        QCOMPARE(utc.toLocalTime().toString(kFormat), shown);
        QCOMPARE(LocalTimeText().Of(utc), shown);
    }

    // One teller over a whole day around each change, every seven minutes
    // and a bit, forwards and then back: each hour's offset, once kept,
    // must hold for every later time asked in that hour.
    void holdsOverDaysAroundChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("start");
        QTest::newRow("Berlin spring") << QByteArray(kBerlin) << "2026-03-28T12:00:00.000Z";
        QTest::newRow("Berlin fall") << QByteArray(kBerlin) << "2026-10-24T12:00:00.000Z";
        QTest::newRow("Lord Howe spring") << QByteArray(kLordHowe) << "2026-10-03T03:00:00.000Z";
        QTest::newRow("Lord Howe fall") << QByteArray(kLordHowe) << "2026-04-04T03:00:00.000Z";
        QTest::newRow("St. John's fall") << QByteArray(kStJohns) << "2026-10-31T16:00:00.000Z";
    }
    void holdsOverDaysAroundChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, start);
        UseZone(zone);
        const QDateTime first = Utc(start);
        QList<QDateTime> times;
        for (qint64 ms = 0; ms < qint64(24) * 3600 * 1000; ms += 7 * 60 * 1000 + 1234)
            times.append(first.addMSecs(ms));
        LocalTimeText text;
        int changes = 0;
        for (const QList<QDateTime> &order : {times, QList<QDateTime>(times.crbegin(), times.crend())}) {
            for (const QDateTime &utc : order) {
                QCOMPARE(text.Of(utc), utc.toLocalTime().toString(kFormat));
                changes += utc.toLocalTime().offsetFromUtc() != first.toLocalTime().offsetFromUtc();
            }
        }
        // The day does hold a change of offset.
        QVERIFY(changes > 0);
    }
};

QTEST_GUILESS_MAIN(TestLocalTimeText)
#include "LocalTimeTextTest.moc"
