// Trim: what goes at both ends and what stays.
#include "platform/Trim.h"

#include <QTest>

class TestTrim : public QObject {
    Q_OBJECT
private slots:
    void trims_data();
    void trims();
};

// The rows draw the line at code 32: characters up to the blank go at both ends, and anything
// above stays, as does whatever lies between kept characters.
void TestTrim::trims_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // QString equality treats null and empty strings alike, so this row accepts either.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("blanks both ends") << QStringLiteral("  42  ") << QStringLiteral("42");
    QTest::newRow("control characters")
        << QStringLiteral("\t\r\n\x01save.fts\x1f\x0b") << QStringLiteral("save.fts");
    QTest::newRow("inner blanks kept") << QStringLiteral(" 1 2 ") << QStringLiteral("1 2");
    QTest::newRow("code 33 kept") << QStringLiteral(" !x! ") << QStringLiteral("!x!");
    // The literal is split because the "a" would otherwise be read as another hex digit of the
    // escape.
    QTest::newRow("DEL kept") << QStringLiteral("\x7f"
                                                "a\x7f")
                              << QStringLiteral("\x7f"
                                                "a\x7f");
    // An ideographic space is above 32 and stays.
    QTest::newRow("full-width space kept") << QStringLiteral("　表　") << QStringLiteral("　表　");
    // NUL is trimmed like other control characters and does not end the string.
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("a") + QChar(0) << QStringLiteral("a");
}

void TestTrim::trims()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Trim(text), expected);
}

QTEST_GUILESS_MAIN(TestTrim)
#include "TrimTest.moc"
