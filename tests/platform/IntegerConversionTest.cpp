// The integer conversion: what it takes and what it refuses.
#include "platform/IntegerConversion.h"
#include "platform/ConversionError.h"

#include <QTest>

class TestIntegerConversion : public QObject {
    Q_OBJECT
private slots:
    void converts_data();
    void converts();
    void rejects_data();
    void rejects();
    void longTextIsQuotedShort_data();
    void longTextIsQuotedShort();
};

void TestIntegerConversion::converts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("blanks around") << " 42 " << 42;
    QTest::newRow("control characters around") << "\t42\r\n" << 42;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("0x lower") << "0x1f" << 31;
    QTest::newRow("0X upper") << "0X1F" << 31;
    QTest::newRow("x") << "x10" << 16;
    QTest::newRow("X") << "X10" << 16;
    // Eight hex digits are taken as the 32 bits of the result: 0xFFFFFFFF is 4294967295 unsigned,
    // which reads as -1 in two's complement. Decimal text gets no such wrap, and 2147483648 is
    // refused.
    QTest::newRow("hex bit pattern") << "$FFFFFFFF" << -1;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type than the column's.
    QTest::newRow("hex eight digits") << "$80000000" << qint32(-2147483647 - 1);
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << qint32(-2147483647 - 1);
}

void TestIntegerConversion::converts()
{
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    const std::optional<qint32> value = TryStrToInt(text);
    // Returns from the test on an empty result, so the dereference below is never reached without
    // a value.
    QVERIFY(value.has_value());
    QCOMPARE(*value, expected);
    QCOMPARE(StrToInt(text), expected);
}

void TestIntegerConversion::rejects_data()
{
    QTest::addColumn<QString>("text");
    // The text the error message has to quote: the input without its surrounding blanks, otherwise
    // unchanged.
    QTest::addColumn<QString>("trimmed");
    // One past the largest value; the row below is one past the smallest.
    QTest::newRow("too large") << "2147483648"
                               << "2147483648";
    QTest::newRow("too small") << "-2147483649"
                               << "-2147483649";
    QTest::newRow("far too large") << "99999999999999999999"
                                   << "99999999999999999999";
    QTest::newRow("nine hex digits") << "$123456789"
                                     << "$123456789";
    QTest::newRow("letters") << "abc"
                             << "abc";
    QTest::newRow("empty") << ""
                           << "";
    // Nothing remains after trimming, so the message shows an empty pair of quotes.
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("prefix only 0x") << "0x"
                                    << "0x";
    QTest::newRow("prefix only dollar") << "$"
                                        << "$";
    QTest::newRow("inner blank") << "1 2"
                                 << "1 2";
    QTest::newRow("double sign") << "--1"
                                 << "--1";
    QTest::newRow("sign only") << "-"
                               << "-";
    QTest::newRow("sign before hex") << "-$1"
                                     << "-$1";
    QTest::newRow("hex letter in decimal") << "1F"
                                           << "1F";
    QTest::newRow("bad hex digit") << "$1G"
                                   << "$1G";
    // These characters count as digits in Unicode, so a parser asking only for "a digit" would
    // accept them. Only the blanks around them are dropped.
    QTest::newRow("full-width digits") << " ４２ "
                                       << "４２";
    QTest::newRow("decimal point") << "1.0"
                                   << "1.0";
}

void TestIntegerConversion::rejects()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QVERIFY(!TryStrToInt(text).has_value());
    try {
        StrToInt(text);
        // Reached only if StrToInt() returned normally; a refusal jumps straight to the handler,
        // where the exact message is compared.
        QFAIL("no ConversionError raised");
    } catch (const ConversionError &e) {
        QCOMPARE(e.Message(), QStringLiteral("'%1' は整数ではありません").arg(trimmed));
    }
}

void TestIntegerConversion::longTextIsQuotedShort_data()
{
    QTest::addColumn<QString>("text"); // as typed
    QTest::addColumn<QString>("quoted");
    // 24 + 16 = 40 characters, the longest text shown whole. The two letters make it visible which
    // end a cut took from.
    const QString forty = QString(24, u'a') + QString(16, u'b');
    QTest::newRow("40 characters, whole") << forty << forty;
    // One character over the limit: the first 24 and the last 15 stay, and with the ellipsis
    // between them that is 40 again.
    QTest::newRow("41 characters, cut")
        << QString(24, u'a') + QString(17, u'b') << QString(24, u'a') + u'…' + QString(15, u'b');
    QTest::newRow("blanks trimmed before the count") << "   " + forty + "\t\n" << forty;
    QTest::newRow("1 MiB of digits")
        << QString(1 << 20, u'7') << QString(24, u'7') + u'…' + QString(15, u'7');
    // A character outside the BMP on either cut stays whole or goes whole.
    const QString emoji = QStringLiteral("\U0001F600");
    // The emoji takes two UTF-16 units, here at indexes 23 and 24, so keeping 24 units would split
    // it. It is dropped whole, leaving 23 + 1 + 15 = 39.
    QTest::newRow("a pair across the head's cut")
        << QString(23, u'a') + emoji + QString(30, u'c') << QString(23, u'a') + u'…' + QString(15, u'c');
    // The text has 30 + 2 + 14 = 46 units, so the last 15 would start at index 31, the emoji's
    // second half. That half goes too, leaving 24 + 1 + 14 = 39.
    QTest::newRow("a pair across the tail's cut")
        << QString(30, u'a') + emoji + QString(14, u'c') << QString(24, u'a') + u'…' + QString(14, u'c');
}

void TestIntegerConversion::longTextIsQuotedShort()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    // Checks the row itself against the header's limit, so an expectation longer than the limit
    // allows cannot slip in.
    QVERIFY(quoted.size() <= kLongestShown);
    try {
        StrToInt(text);
        QFAIL("no ConversionError raised");
    } catch (const ConversionError &e) {
        QCOMPARE(e.Message(), QStringLiteral("'%1' は整数ではありません").arg(quoted));
    }
}

QTEST_GUILESS_MAIN(TestIntegerConversion)
#include "IntegerConversionTest.moc"
