// Accessible names from visible texts: NFKC, mnemonics dropped, boxes named
// by their labels; what is shown stays as it was.
#include "widgets/AccessibleNames.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Checks the conversion of single texts, then the naming of a whole window's controls. A table
// feeds SpokenName directly; the window test runs NameByLabel, then NameByVisibleTexts, and reads
// the names back through AccessibleName. That helper asks Qt's accessibility interface, as a
// screen reader would, not the widget's own property. For a widget without an interface it gives
// "(none)", so that a comparison fails with a readable text instead of a null pointer being used.
QString AccessibleName(QWidget *widget)
{
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
    return control != nullptr ? control->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void spokenName_data()
    {
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("full-width letters") << "Ｌｅｖｅｌ"
                                            << "Level";
        QTest::newRow("full-width dots") << "Ａｂｏｕｔ．．．"
                                         << "About...";
        QTest::newRow("full-width digits") << "３１"
                                           << "31";
        // Here the width changes the other way: NFKC turns half-width katakana into the full-width
        // letters.
        QTest::newRow("half-width katakana") << "ﾌｧｲﾙ"
                                             << "ファイル";
        QTest::newRow("Japanese stays") << "指揮力"
                                        << "指揮力";
        // Just the ampersand goes; the bracketed letter is part of the name.
        QTest::newRow("a mnemonic") << "はい(&Y)"
                                    << "はい(Y)";
        QTest::newRow("an ampersand") << "A && B"
                                      << "A & B";
        // The character is the full-width tilde, U+FF5E, which NFKC maps to "~"; the wave dash
        // proper, U+301C, has no such mapping.
        QTest::newRow("the wave dash of the title") << "～since 2047～"
                                                    << "~since 2047~";
    }
    void spokenName()
    {
        QFETCH(QString, visible);
        QFETCH(QString, spoken);
        QCOMPARE(SpokenName(visible), spoken);
    }

    void windowControlsAreNamedAsSaid()
    {
        QWidget window;
        auto *help = new QPushButton(QStringLiteral("Ｈｅｌｐ"), &window);
        auto *load = new QPushButton(QStringLiteral("ファイル読み込み"), &window);
        auto *named = new QPushButton(QStringLiteral("Ｘ"), &window);
        // Set before the naming runs, so that the test shows a name already given is not replaced
        // by "X".
        named->setAccessibleName(QStringLiteral("own name"));
        auto *heading = new QLabel(QStringLiteral("Ａｂｏｕｔ 情報"), &window);
        auto *level = new QLabel(QStringLiteral("Ｌｅｖｅｌ"), &window);
        auto *box = new QLineEdit(QStringLiteral("12"), &window);
        NameByLabel(level, box);
        NameByVisibleTexts(&window);

        QCOMPARE(AccessibleName(help), QStringLiteral("Help"));
        QCOMPARE(AccessibleName(load), QStringLiteral("ファイル読み込み"));
        QCOMPARE(AccessibleName(named), QStringLiteral("own name"));
        QCOMPARE(AccessibleName(heading), QStringLiteral("About 情報"));
        QCOMPARE(AccessibleName(level), QStringLiteral("Level"));
        // The box holds "12", yet its name is the label's, already converted from full-width
        // letters.
        QCOMPARE(AccessibleName(box), QStringLiteral("Level"));
        QCOMPARE(level->buddy(), box);
        // What is shown is unchanged.
        QCOMPARE(help->text(), QStringLiteral("Ｈｅｌｐ"));
        QCOMPARE(level->text(), QStringLiteral("Ｌｅｖｅｌ"));
        QCOMPARE(box->text(), QStringLiteral("12"));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "AccessibleNamesTest.moc"
