// The windows' face names are drawn in an installed Japanese gothic, at the
// sizes and weights the windows give, and the names themselves stay.
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

// Looks up which installed face Qt picks for the windows' font names once
// RegisterFontSubstitutions has run. Qt Test calls initTestCase before the other functions, and
// they rely on the registration made there. QFont keeps the name that was asked for while
// QFontInfo tells the face that was matched, so comparing both separates the two.
class TestFontSubstitutions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both faces are needed, as the table expects each of them; a skip in initTestCase skips
        // the whole suite.
        if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic"))
            || !QFontDatabase::families().contains(QStringLiteral("IPAGothic")))
            QSKIP("fonts-ipafont-gothic is not installed");
        RegisterFontSubstitutions();
    }

    void namesAreDrawnInTheGothic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("face");
        // The proportional names, with P, go to IPAPGothic and the fixed-width ones to IPAGothic,
        // in full-width and in ASCII spelling.
        QTest::newRow("ＭＳ Ｐゴシック, 12 px") << "ＭＳ Ｐゴシック" << 12 << false << "IPAPGothic";
        QTest::newRow("ＭＳ Ｐゴシック, 15 px bold") << "ＭＳ Ｐゴシック" << 15 << true << "IPAPGothic";
        QTest::newRow("MS PGothic") << "MS PGothic" << 15 << false << "IPAPGothic";
        QTest::newRow("ＭＳ ゴシック") << "ＭＳ ゴシック" << 12 << false << "IPAGothic";
        QTest::newRow("MS Gothic, bold") << "MS Gothic" << 15 << true << "IPAGothic";
    }
    void namesAreDrawnInTheGothic()
    {
        QFETCH(QString, name);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(QString, face);
        QLabel label(QStringLiteral("人物　機体 KORVANE"));
        QFont font(name);
        font.setPixelSize(pixels);
        font.setBold(bold);
        label.setFont(font);
        QCOMPARE(label.font().family(), name);
        const QFontInfo info(label.font());
        QCOMPARE(info.family(), face);
        QCOMPARE(info.pixelSize(), pixels);
        QCOMPARE(info.bold(), bold);
        // The Japanese text has glyphs in it: no box is drawn.
        QVERIFY(QFontMetrics(label.font()).inFont(QChar(u'機')));
    }

    void namesStayWhenTheFontDatabaseIsRebuilt()
    {
        // Adding a font rebuilds Qt's font database.
        const QString file = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
        // The path depends on the distribution, so its absence skips this function alone.
        if (!QFile::exists(file))
            QSKIP("the IPA gothic file is elsewhere");
        // The face is already installed; it is added for the rebuild, not for its glyphs. A
        // failure gives -1.
        const int id = QFontDatabase::addApplicationFont(file);
        QVERIFY(id >= 0);
        QCOMPARE(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(),
                 QStringLiteral("IPAPGothic"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family(),
                 QStringLiteral("IPAGothic"));
        // Removing the font changes the database once more, so the substitution is checked again.
        QFontDatabase::removeApplicationFont(id);
        QCOMPARE(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(),
                 QStringLiteral("IPAPGothic"));
    }
};

QTEST_MAIN(TestFontSubstitutions)
#include "FontSubstitutionsTest.moc"
