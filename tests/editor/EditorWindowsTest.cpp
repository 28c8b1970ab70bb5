// The two editor windows as their definitions give them: frame, controls,
// fonts, tab order, the multi-row tab control, and the state before a load.
#include "EditorDriver.h"

#include "platform/FontSubstitutions.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

struct Variant {
    QSize outer;
    int buttonX;
};

Variant variantOf(bool mecha)
{
    return mecha ? Variant{QSize(329, 500), 168} : Variant{QSize(340, 502), 176};
}

// The next control the Tab key reaches.
QWidget *nextTabStop(QWidget *widget)
{
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

QWidget *child(QWidget *form, const char *name)
{
    return form->findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace

class TestEditorWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void kinds_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("TForm2") << false;
        QTest::newRow("TForm3") << true;
    }

    void frameIsAsDefined_data() { kinds_data(); }
    void frameIsAsDefined()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        EditorDriver editor(mecha);
        EditorFrame &form = editor.form();
        const Variant variant = variantOf(mecha);
        QCOMPARE(form.objectName(), mecha ? QStringLiteral("Form3") : QStringLiteral("Form2"));
        QCOMPARE(form.windowTitle(), QStringLiteral("KORVANE ～since 2047～"));
        QCOMPARE(form.frameGeometry().size(), variant.outer);
        QCOMPARE(form.Position(), TPosition::poScreenCenter);
        QVERIFY(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
        QCOMPARE(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(form.font().pixelSize(), 12);

        QCOMPARE(editor.tabs->geometry(), QRect(16, 8, 145, 433));
        const QStringList captions{QStringLiteral("ファイル読み込み"), QStringLiteral("クリアー"),
                                   QStringLiteral("ファイル書き込み"), QStringLiteral("Ｈｅｌｐ"),
                                   QStringLiteral("Ａｂｏｕｔ．．．"), QStringLiteral("戻る")};
        for (int i = 0; i < 6; ++i) {
            QPushButton *button = editor.buttons[i];
            QCOMPARE(button->objectName(), QStringLiteral("Button%1").arg(i + 1));
            QCOMPARE(button->geometry(), QRect(variant.buttonX, 16 + 40 * i, 137, 25));
            QCOMPARE(button->text(), captions[i]);
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
            QVERIFY(button->font().bold());
            QCOMPARE(button->font().pixelSize(), 15);
        }
        QVERIFY(editor.tabs->font().bold());
        QCOMPARE(editor.tabs->font().pixelSize(), 15);

        auto *panel = qobject_cast<QFrame *>(child(&form, "Panel1"));
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->geometry(), QRect(variant.buttonX, 256, 137, 177));
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        QVERIFY(panel->children().isEmpty());

        auto *statusBar = form.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        QVERIFY(statusBar != nullptr);
        QCOMPARE(statusBar->geometry(), QRect(0, form.height() - 19, form.width(), 19));
        auto *statusPanel = statusBar->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
        QVERIFY(statusPanel != nullptr);
        QCOMPARE(statusPanel->width(), 500);
        QCOMPARE(form.StatusPanelText(), QString());
    }

    void fieldControlsOfTheCharacterEditor()
    {
        ScopedEditorHooks hooks;
        TForm2 form;
        Ui::TForm2 *ui = form.ui();
        const struct {
            QLineEdit *box;
            QRect boxRect;
            QLabel *label;
            QRect labelRect;
            const char *caption;
        } rows[] = {
            {ui->Edit1, {80, 336, 57, 23}, ui->Label1, {16, 344, 43, 15}, "Ｌｅｖｅｌ"},
            {ui->Edit2, {80, 368, 57, 23}, ui->Label2, {16, 376, 32, 15}, "Ｅｘｐ"},
            {ui->Edit3, {80, 400, 57, 23}, ui->Label3, {16, 408, 49, 15}, "指揮力"},
        };
        for (const auto &row : rows) {
            QCOMPARE(row.box->parentWidget(), static_cast<QWidget *>(ui->TabControl1));
            QCOMPARE(row.box->geometry(), row.boxRect);
            QCOMPARE(row.box->text(), QStringLiteral("0"));
            QCOMPARE(row.box->font(), ui->TabControl1->font());
            QCOMPARE(row.label->parentWidget(), static_cast<QWidget *>(ui->TabControl1));
            QCOMPARE(row.label->geometry(), row.labelRect);
            QCOMPARE(row.label->text(), QString::fromUtf8(row.caption));
            QCOMPARE(row.label->font(), ui->TabControl1->font());
        }
        // Tab order: the tab control, its boxes, then the button column.
        const QList<QWidget *> chain{ui->TabControl1, ui->Edit1,   ui->Edit2,   ui->Edit3,
                                     ui->Button1,     ui->Button2, ui->Button3, ui->Button4,
                                     ui->Button5,     ui->Button6};
        for (int i = 0; i + 1 < chain.size(); ++i)
            QCOMPARE(nextTabStop(chain[i]), chain[i + 1]);
    }

    void fieldControlsOfTheMechaEditor()
    {
        ScopedEditorHooks hooks;
        TForm3 form;
        Ui::TForm3 *ui = form.ui();
        QCOMPARE(ui->ComboBox1->parentWidget(), static_cast<QWidget *>(ui->TabControl1));
        QCOMPARE(ui->ComboBox1->geometry(), QRect(80, 336, 57, 23));
        QVERIFY(!ui->ComboBox1->isEditable());
        QCOMPARE(ui->ComboBox1->count(), 29);
        QCOMPARE(ui->ComboBox1->itemText(0), QStringLiteral("×"));
        QCOMPARE(ui->ComboBox1->itemText(1), QStringLiteral("1"));
        QCOMPARE(ui->ComboBox1->itemText(28), QStringLiteral("28"));
        QCOMPARE(ui->Label1->geometry(), QRect(8, 344, 65, 15));
        QCOMPARE(ui->Label1->text(), QStringLiteral("機体種類"));
        QCOMPARE(ui->Edit1->geometry(), QRect(80, 368, 57, 23));
        QCOMPARE(ui->Edit1->text(), QStringLiteral("0"));
        QCOMPARE(ui->Label2->geometry(), QRect(8, 376, 49, 15));
        QCOMPARE(ui->Label2->text(), QStringLiteral("耐久力"));
        QCOMPARE(ui->Edit2->geometry(), QRect(80, 400, 57, 23));
        QCOMPARE(ui->Label3->geometry(), QRect(8, 408, 49, 15));
        QCOMPARE(ui->Label3->text(), QStringLiteral("機動力"));
        QCOMPARE(ui->ComboBox1->font(), ui->TabControl1->font());
        const QList<QWidget *> chain{ui->TabControl1, ui->Edit1,   ui->Edit2,   ui->ComboBox1,
                                     ui->Button1,     ui->Button2, ui->Button3, ui->Button4,
                                     ui->Button5,     ui->Button6};
        for (int i = 0; i + 1 < chain.size(); ++i)
            QCOMPARE(nextTabStop(chain[i]), chain[i + 1]);
    }

    void beforeTheFirstLoad_data() { kinds_data(); }
    void beforeTheFirstLoad()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        EditorDriver editor(mecha);
        editor.form().show();
        QVERIFY(!editor.tabs->isVisible());
        QVERIFY(editor.buttons[0]->isEnabled());
        QVERIFY(!editor.buttons[1]->isEnabled());
        QVERIFY(!editor.buttons[2]->isEnabled());
        QVERIFY(editor.buttons[3]->isEnabled());
        QVERIFY(editor.buttons[4]->isEnabled());
        QVERIFY(editor.buttons[5]->isEnabled());
        QCOMPARE(editor.tabs->currentIndex(), 0);
        QCOMPARE(editor.form().ShownTab(), 0);
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    void resizingMovesOnlyTheStatusBar_data() { kinds_data(); }
    void resizingMovesOnlyTheStatusBar()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        EditorDriver editor(mecha);
        EditorFrame &form = editor.form();
        form.show();
        QList<QRect> before;
        const QList<QWidget *> fixed{editor.tabs, child(&form, "Panel1"), editor.buttons[0],
                                     editor.buttons[5]};
        for (QWidget *w : fixed)
            before.append(w->geometry());
        form.resize(form.width() + 120, form.height() + 80);
        auto *statusBar = form.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        QCOMPARE(statusBar->geometry(), QRect(0, form.height() - 19, form.width(), 19));
        for (int i = 0; i < fixed.size(); ++i)
            QCOMPARE(fixed[i]->geometry(), before[i]);
    }

    void tabsLieInRowsAboveTheFields()
    {
        ScopedEditorHooks hooks;
        TForm2 form;
        TTabControl *tabs = form.ui()->TabControl1;
        QCOMPARE(tabs->count(), 32);
        QCOMPARE(tabs->tabText(0), QStringLiteral("主人公"));
        QCOMPARE(tabs->tabText(5), QStringLiteral("５"));
        QCOMPARE(tabs->tabText(31), QStringLiteral("３１"));
        QVERIFY(tabs->rowCount() > 1);
        QRegion covered;
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect r = tabs->tabRect(i);
            QVERIFY(tabs->rect().contains(r));
            QVERIFY(!covered.intersects(r));
            covered += r;
        }
        // Every tab and the page lie above the first label.
        QVERIFY(covered.boundingRect().bottom() < form.ui()->Edit1->geometry().top());
        QVERIFY(tabs->pageRect().top() == covered.boundingRect().bottom() + 1);
        // The selected tab's row stands next to the page.
        for (int selected : {0, 13, 31}) {
            tabs->setCurrentIndex(selected);
            QCOMPARE(tabs->tabRect(selected).bottom() + 1, tabs->pageRect().top());
        }
    }

    void onlyTheUsersSelectionRaisesTheChange()
    {
        ScopedEditorHooks hooks;
        TTabControl tabs;
        tabs.resize(145, 433);
        tabs.SetTabs({"a", "b", "c"});
        QSignalSpy changes(&tabs, &TTabControl::currentChanged);
        tabs.setCurrentIndex(2);
        QCOMPARE(tabs.currentIndex(), 2);
        QCOMPARE(changes.count(), 0);

        tabs.SelectTab(1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.takeFirst().value(0).toInt(), 1);
        tabs.SelectTab(1); // the selected tab again: no change
        tabs.SelectTab(3); // no such tab
        QCOMPARE(changes.count(), 0);

        QTest::keyClick(&tabs, Qt::Key_Right);
        QCOMPARE(tabs.currentIndex(), 2);
        QTest::keyClick(&tabs, Qt::Key_Right); // past the last: stays
        QTest::keyClick(&tabs, Qt::Key_Home);
        QCOMPARE(tabs.currentIndex(), 0);
        QCOMPARE(changes.count(), 2);
    }
};

QTEST_MAIN(TestEditorWindows)
#include "EditorWindowsTest.moc"
