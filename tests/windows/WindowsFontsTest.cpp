// On Windows the windows' faces are the system's own: "ＭＳ Ｐゴシック" and
// "ＭＳ ゴシック" are used as named, with no substitution, and draw Japanese.
// (Under Wine the prefix has IPA Gothic registered under those names.)
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

class TestWindowsFonts : public QObject {
    Q_OBJECT
private slots:
    void theFacesAreUsedAsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ＭＳ Ｐゴシック") << QStringLiteral("ＭＳ Ｐゴシック");
        QTest::newRow("ＭＳ ゴシック") << QStringLiteral("ＭＳ ゴシック");
    }
    void theFacesAreUsedAsNamed()
    {
        QFETCH(QString, name);
        RegisterFontSubstitutions();
        QCOMPARE(QFont::substitutes(name), QStringList());
        QVERIFY2(QFontDatabase::families().contains(name),
                 qPrintable(QFontDatabase::families().join(", ")));
        QFont font(name);
        font.setPixelSize(12);
        QCOMPARE(QFontInfo(font).family(), name);
        QVERIFY(QFontMetrics(font).inFont(QChar(u'機')));
        QVERIFY(QFontMetrics(font).inFont(QChar(u'ﾌ')));
    }
};

QTEST_MAIN(TestWindowsFonts)
#include "WindowsFontsTest.moc"
