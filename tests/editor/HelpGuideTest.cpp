// The guide the help window shows when no help file opens: what it tells of
// the questions, the colours and the earlier versions.
#include "editor/HelpGuide.h"

#include "save/SaveHistory.h"

#include <QTest>

// Each row is a phrase the guide's text must contain word for word, so rewording the guide means
// changing the row as well. A failure prints the missing phrase.
class TestHelpGuide : public QObject {
    Q_OBJECT
private slots:
    void guideTells_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::newRow("the edits question")
            << "「書き込んでいない変更があります。破棄してよろしいですか？」";
        QTest::newRow("its three ways") << "「戻る」、ウィンドウの閉じるボタン、「ファイル読み込み」";
        QTest::newRow("the answer No") << "「いいえ」なら画面はそのまま残り";
        QTest::newRow("a file changed by another program") << "上書きしてよいかを確かめます";
        QTest::newRow("the colour of a changed box") << "値の違う入力欄は薄い黄色";
        QTest::newRow("the marked tabs") << "タブも薄い黄色";
        QTest::newRow("the menu entry") << "「以前の版を開く…」";
        QTest::newRow("where it is") << "ファイル名を右クリック";
        QTest::newRow("the keys to its menu") << "入力欄の外で Shift+F10 かアプリケーションキー";
        QTest::newRow("its shortcut") << "どこでも Ctrl+H を押します";
        // Asked at run time, not a literal: the guide has to name the folder that SaveHistory
        // itself reports.
        QTest::newRow("the history folder") << SaveHistory::RootFolder();
        // The figures are spelled out here, so this row does not follow a change of limits in
        // SaveHistory.
        QTest::newRow("what is kept") << "合わせて 20 版・256 MiB";
    }
    void guideTells()
    {
        QFETCH(QString, phrase);
        QVERIFY2(HelpGuideText().contains(phrase), qPrintable(phrase));
    }

    void guideNoLongerSaysEditsAreLost()
    {
        // The reverse check: this word must be nowhere in the text.
        QVERIFY(!HelpGuideText().contains(QStringLiteral("失われます")));
    }
};

QTEST_MAIN(TestHelpGuide)
#include "HelpGuideTest.moc"
