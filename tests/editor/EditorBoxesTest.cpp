// The boxes have no length limit, as the old ones had none: a long paste is
// kept whole and gets the conversion report like any other text.
#include "EditorDriver.h"

#include "platform/AppTitle.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <limits>

// Pastes a very long text into one editor box and checks that the conversion report on leaving it
// quotes a shortened form while the box keeps the whole. The data slot picks the editor, the box
// by its field index and the pasted text. The mecha row uses field 1, as the driver has no box at
// 0 there.
class TestEditorBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void longPasteGetsTheConversionReport_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("field");
        QTest::addColumn<QChar>("character");
        QTest::addColumn<int>("length");
        QTest::newRow("Level, 40 000 digits") << false << 0 << QChar(u'9') << 40000;
        QTest::newRow("指揮力, 40 000 letters") << false << 2 << QChar(u'x') << 40000;
        QTest::newRow("耐久力, 40 000 digits") << true << 1 << QChar(u'1') << 40000;
        QTest::newRow("Exp, 1 MiB of letters") << false << 1 << QChar(u'y') << (1 << 20);
    }
    void longPasteGetsTheConversionReport()
    {
        QFETCH(bool, mecha);
        QFETCH(int, field);
        QFETCH(QChar, character);
        QFETCH(int, length);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(mecha);
        editor.ShowAndLoad(save.path);
        QLineEdit *box = editor.boxes[field];
        // QLineEdit's own default limit is 32767 characters, so without a raised limit even the 40
        // 000 character rows would be cut.
        QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());

        const QString pasted(length, character);
        QApplication::clipboard()->setText(pasted);
        // Comparing the whole text also catches a clipboard that kept just part of it.
        if (QApplication::clipboard()->text() != pasted)
            QSKIP("the clipboard takes no text here (Wine with the offscreen platform)");
        box->setFocus();
        box->selectAll();
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(box->text().size(), pasted.size());
        QCOMPARE(box->text(), pasted);

        // Calls the leave handler directly; the focus need not move.
        editor.Leave(field);
        const QList<ShownMessage> shown = MessageHook::Shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, ShownMessage::ErrorReport);
        // The report quotes the start and the end of the text, never all of it.
        QCOMPARE(shown[0].text,
                 QStringLiteral("'%1…%2' は整数ではありません.").arg(pasted.left(24), pasted.right(15)));
        // 24 leading characters, one ellipsis and 15 trailing ones make 40, whether 40 000 or 1
        // 048 576 were pasted.
        QCOMPARE(shown[0].text.size(), 40 + QStringLiteral("'' は整数ではありません.").size());
        QCOMPARE(shown[0].caption, ApplicationTitle());
        QCOMPARE(box->text(), pasted);
    }
};

QTEST_MAIN(TestEditorBoxes)
#include "EditorBoxesTest.moc"
