// The two editor windows as their definitions give them: frame, controls,
// fonts, tab order, the multi-row tab control, and the state before a load.
#include "EditorDriver.h"

#include "widgets/CreatedForm.h"
#include "widgets/FontSubstitutions.h"
#include "widgets/StatusPanel.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Compares both editor windows with fixed geometry, captions, fonts and tab order, and then checks
// how they behave when resized, loaded, read by a screen reader or switched between tabs. Most
// tests take their editor kind from kinds_data and reach the controls through EditorDriver. Those
// that need labels or the generated form members build a CreatedForm directly, and the last one
// uses a bare TabControl. A deliberate change of layout in a form has to be repeated in the
// numbers here.
struct Variant {
    // Compared with the size of PlacementRect(), not with the widget's own width and height.
    QSize outer;
    // Left edge shared by the button column and the picture frame below it.
    int buttonX;
};

Variant VariantOf(bool mecha)
{
    return mecha ? Variant{QSize(329, 500), 168} : Variant{QSize(340, 502), 176};
}

// The next control the Tab key reaches.
QWidget *NextTabStop(QWidget *widget)
{
    // Walks Qt's focus chain, which also holds labels and frames, and skips what Tab cannot focus.
    // Disabled or hidden widgets are not skipped, so the order can be checked on a form that is
    // not shown and whose clear and write buttons are still disabled.
    QWidget *next = widget->nextInFocusChain();
    // The chain is a ring; coming back to the start ends the search and returns the widget itself.
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// Searches all levels below the form by object name and gives a null pointer if nothing matches.
QWidget *Child(QWidget *form, const char *name)
{
    return form->findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace

class TestEditorWindows : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the first test, so the substitutions are registered before any
    // form is built.
    void initTestCase() { RegisterFontSubstitutions(); }

    // Row source for the tests that run once per editor; their own _data slots call it. QTest does
    // not run a slot ending in _data as a test.
    void kinds_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("CharacterEditor") << false;
        QTest::newRow("MechaEditor") << true;
    }

    void frameIsAsDefined_data() { kinds_data(); }
    void frameIsAsDefined()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        EditorDriver editor(mecha);
        EditorFrame &form = editor.Form();
        const Variant variant = VariantOf(mecha);
        QCOMPARE(form.objectName(), mecha ? QStringLiteral("Form3") : QStringLiteral("Form2"));
        QCOMPARE(form.windowTitle(), QStringLiteral("KORVANE ～since 2047～"));
        QCOMPARE(form.PlacementRect().size(), variant.outer);
        QCOMPARE(form.Position(), WindowPosition::ScreenCentre);
        QVERIFY(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
        QCOMPARE(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(form.font().pixelSize(), 12);

        // Relative to the window. The fields inside the tab control are placed relative to the
        // control instead, as the two fieldControls tests show.
        QCOMPARE(editor.tabs->geometry(), QRect(16, 8, 145, 433));
        const QStringList captions{QStringLiteral("ファイル読み込み"), QStringLiteral("クリアー"),
                                   QStringLiteral("ファイル書き込み"), QStringLiteral("Ｈｅｌｐ"),
                                   QStringLiteral("Ａｂｏｕｔ．．．"), QStringLiteral("戻る")};
        // Same order as the driver's buttons list, which the other tests index by number: 0 load,
        // 1 clear, 2 write, 3 help, 4 about, 5 back.
        const QStringList names{QStringLiteral("loadButton"),  QStringLiteral("clearButton"),
                                QStringLiteral("writeButton"), QStringLiteral("helpButton"),
                                QStringLiteral("aboutButton"), QStringLiteral("backButton")};
        for (int i = 0; i < 6; ++i) {
            QPushButton *button = editor.buttons[i];
            QCOMPARE(button->objectName(), names[i]);
            // Tops run 16, 56, 96, 136, 176, 216. The last button ends at 216 + 25 = 241, which
            // leaves 15 pixels above the picture frame at 256.
            QCOMPARE(button->geometry(), QRect(variant.buttonX, 16 + 40 * i, 137, 25));
            QCOMPARE(button->text(), captions[i]);
            // In a dialog, a default or auto-default button is pressed by Enter even while a box
            // has the focus.
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
            QVERIFY(button->font().bold());
            QCOMPARE(button->font().pixelSize(), 15);
        }
        QVERIFY(editor.tabs->font().bold());
        QCOMPARE(editor.tabs->font().pixelSize(), 15);

        auto *panel = qobject_cast<QFrame *>(Child(&form, "pictureFrame"));
        // Fails both when no such child exists and when it is not a QFrame, since qobject_cast
        // passes a null pointer through.
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->geometry(), QRect(variant.buttonX, 256, 137, 177));
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        QVERIFY(panel->children().isEmpty());

        auto *statusBar = form.findChild<QStatusBar *>(QStringLiteral("statusBar"));
        QVERIFY(statusBar != nullptr);
        // Derived from the current size, as the bar must fill the bottom 19 pixels at whatever
        // height the form has.
        QCOMPARE(statusBar->geometry(), QRect(0, form.height() - 19, form.width(), 19));
        auto *statusPanel = statusBar->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
        QVERIFY(statusPanel != nullptr);
        // Wider than either window (329 and 340 outside), so the right end of the panel is cut off
        // by the window edge. Text therefore has to be fitted to the visible part, which
        // longPathIsElidedInTheMiddle checks.
        QCOMPARE(statusPanel->width(), 500);
        QCOMPARE(form.StatusPanelText(), QString());
    }

    void fieldControlsOfTheCharacterEditor()
    {
        ScopedEditorHooks hooks;
        CreatedForm<CharacterEditor> form;
        Ui::CharacterEditor *ui = form.Definition();
        // One row per field, with box and label rectangles in the tab control's coordinates. The
        // boxes are 32 pixels apart, and each label starts 8 pixels below the top of its box.
        const struct {
            QLineEdit *box;
            QRect boxRect;
            QLabel *label;
            QRect labelRect;
            const char *caption;
        } rows[] = {
            {ui->levelBox, {80, 336, 57, 23}, ui->levelLabel, {16, 344, 43, 15}, "Ｌｅｖｅｌ"},
            {ui->expBox, {80, 368, 57, 23}, ui->expLabel, {16, 376, 32, 15}, "Ｅｘｐ"},
            {ui->commandBox, {80, 400, 57, 23}, ui->commandLabel, {16, 408, 49, 15}, "指揮力"},
        };
        for (const auto &row : rows) {
            // The cast gives both sides the same type, which QCOMPARE needs.
            QCOMPARE(row.box->parentWidget(), static_cast<QWidget *>(ui->slotTabs));
            QCOMPARE(row.box->geometry(), row.boxRect);
            QCOMPARE(row.box->text(), QStringLiteral("0"));
            QCOMPARE(row.box->font(), ui->slotTabs->font());
            QCOMPARE(row.label->parentWidget(), static_cast<QWidget *>(ui->slotTabs));
            QCOMPARE(row.label->geometry(), row.labelRect);
            QCOMPARE(row.label->text(), QString::fromUtf8(row.caption));
            QCOMPARE(row.label->font(), ui->slotTabs->font());
        }
        // Tab order: the tab control, its boxes, then the button column.
        const QList<QWidget *> chain{ui->slotTabs,    ui->levelBox,    ui->expBox,      ui->commandBox,
                                     ui->loadButton,  ui->clearButton, ui->writeButton, ui->helpButton,
                                     ui->aboutButton, ui->backButton};
        // Ten controls give nine neighbouring pairs; the step from the last button back to the
        // start is not compared.
        for (int i = 0; i + 1 < chain.size(); ++i)
            QCOMPARE(NextTabStop(chain[i]), chain[i + 1]);
    }

    void fieldControlsOfTheMechaEditor()
    {
        ScopedEditorHooks hooks;
        CreatedForm<MechaEditor> form;
        Ui::MechaEditor *ui = form.Definition();
        QCOMPARE(ui->typeList->parentWidget(), static_cast<QWidget *>(ui->slotTabs));
        QCOMPARE(ui->typeList->geometry(), QRect(80, 336, 57, 23));
        QVERIFY(!ui->typeList->isEditable());
        // The cross at index 0 is followed by the numbers 1 to 28, so an entry's index equals the
        // number it shows.
        QCOMPARE(ui->typeList->count(), 29);
        QCOMPARE(ui->typeList->itemText(0), QStringLiteral("×"));
        QCOMPARE(ui->typeList->itemText(1), QStringLiteral("1"));
        QCOMPARE(ui->typeList->itemText(28), QStringLiteral("28"));
        QCOMPARE(ui->typeLabel->geometry(), QRect(8, 344, 65, 15));
        QCOMPARE(ui->typeLabel->text(), QStringLiteral("機体種類"));
        QCOMPARE(ui->durabilityBox->geometry(), QRect(80, 368, 57, 23));
        QCOMPARE(ui->durabilityBox->text(), QStringLiteral("0"));
        QCOMPARE(ui->durabilityLabel->geometry(), QRect(8, 376, 49, 15));
        QCOMPARE(ui->durabilityLabel->text(), QStringLiteral("耐久力"));
        QCOMPARE(ui->mobilityBox->geometry(), QRect(80, 400, 57, 23));
        QCOMPARE(ui->mobilityLabel->geometry(), QRect(8, 408, 49, 15));
        QCOMPARE(ui->mobilityLabel->text(), QStringLiteral("機動力"));
        QCOMPARE(ui->typeList->font(), ui->slotTabs->font());
        // The type list comes after both boxes, although it stands above them in the window.
        const QList<QWidget *> chain{ui->slotTabs,    ui->durabilityBox, ui->mobilityBox, ui->typeList,
                                     ui->loadButton,  ui->clearButton,   ui->writeButton, ui->helpButton,
                                     ui->aboutButton, ui->backButton};
        for (int i = 0; i + 1 < chain.size(); ++i)
            QCOMPARE(NextTabStop(chain[i]), chain[i + 1]);
    }

    void beforeTheFirstLoad_data() { kinds_data(); }
    void beforeTheFirstLoad()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        EditorDriver editor(mecha);
        editor.Form().show();
        // Asked after show(), since before it isVisible() would be false for every child.
        QVERIFY(!editor.tabs->isVisible());
        QVERIFY(editor.buttons[0]->isEnabled());
        // Clear and write have nothing to work on until a save is loaded; the other four buttons
        // work from the start.
        QVERIFY(!editor.buttons[1]->isEnabled());
        QVERIFY(!editor.buttons[2]->isEnabled());
        QVERIFY(editor.buttons[3]->isEnabled());
        QVERIFY(editor.buttons[4]->isEnabled());
        QVERIFY(editor.buttons[5]->isEnabled());
        // Though hidden, the control already has its first tab selected, and the form agrees on
        // the index.
        QCOMPARE(editor.tabs->CurrentIndex(), 0);
        QCOMPARE(editor.Form().ShownTab(), 0);
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    void resizingMovesOnlyTheStatusBar_data() { kinds_data(); }
    void resizingMovesOnlyTheStatusBar()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        EditorDriver editor(mecha);
        EditorFrame &form = editor.Form();
        form.show();
        QList<QRect> before;
        // A sample of the controls that must stay put: the tabs, the picture frame, and the top
        // and bottom buttons.
        const QList<QWidget *> fixed{editor.tabs, Child(&form, "pictureFrame"), editor.buttons[0],
                                     editor.buttons[5]};
        for (QWidget *w : fixed)
            before.append(w->geometry());
        // Grows both ways, so a control tied to the right or the bottom edge would move and be
        // caught.
        form.resize(form.width() + 120, form.height() + 80);
        auto *statusBar = form.findChild<QStatusBar *>(QStringLiteral("statusBar"));
        QCOMPARE(statusBar->geometry(), QRect(0, form.height() - 19, form.width(), 19));
        for (int i = 0; i < fixed.size(); ++i)
            QCOMPARE(fixed[i]->geometry(), before[i]);
    }

    // A long path is cut in its middle to the part of the bar that can be
    // seen, so the file's name stays in sight; the whole is the tooltip and
    // the accessible description, and the cut follows the window's width.
    void longPathIsElidedInTheMiddle_data() { kinds_data(); }
    void longPathIsElidedInTheMiddle()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        QTemporaryDir dir;
        // Sixty letters in one folder name, plus the names around it, make the path too long for
        // the bar wherever the temporary folder lies.
        const QString folder =
            dir.filePath(QStringLiteral("とても長いフォルダーの名前/%1/ゲーム").arg(QString(60, u'x')));
        QVERIFY(QDir().mkpath(folder));
        // As the program shows it: with "\" on Windows.
        const QString path = ShownPath(folder + QStringLiteral("/save1.fts"));
        // Must follow mkpath, because writing a file does not create its folders.
        WriteWholeFile(path, ValidImage());
        EditorDriver editor(mecha);
        editor.ShowAndLoad(path);
        EditorFrame &form = editor.Form();
        QCOMPARE(form.StatusPanelText(), path);
        auto *panel = form.findChild<StatusPanel *>(QStringLiteral("StatusPanel0"));
        QVERIFY(panel != nullptr);
        // What is wrong with the panel now; empty when it is as it should be.
        const auto wrongWithShown = [&]() -> QString {
            // The result is a text and not a bool, so that a failing QCOMPARE prints which rule
            // was broken and what was shown. The start and the file name must both survive, which
            // a cut at either end would not allow.
            const QString shown = panel->text();
            if (!shown.contains(u'…') || !shown.endsWith(QStringLiteral("save1.fts"))
                || !shown.startsWith(path.left(4)))
                return QStringLiteral("shown: ") + shown;
            // Measured with the panel's own font. The second condition makes sure that the visible
            // width is taken from the window and not from the 500 pixel panel.
            if (panel->fontMetrics().horizontalAdvance(shown) > panel->VisibleTextWidth()
                || panel->VisibleTextWidth() >= form.width())
                return QStringLiteral("wider than the bar: ") + shown;
            if (panel->toolTip() != path || panel->accessibleDescription() != path)
                return QStringLiteral("no whole path as tooltip and description");
            return {};
        };
        QCOMPARE(wrongWithShown(), QString());
        // Length in characters of the cut text, to be exceeded once the window is 150 pixels
        // wider.
        const qsizetype narrow = panel->text().size();
        form.resize(form.width() + 150, form.height());
        // Polls, so the new cut may come some time after the resize.
        QTRY_VERIFY(panel->text().size() > narrow);
        QCOMPARE(wrongWithShown(), QString());
        // A short path is shown whole.
        SaveFixture save(ValidImage());
        // Skips only the short path check; everything about the long one has already been tested
        // by now.
        if (QFileInfo(save.path).absolutePath().size() >= 40)
            QSKIP("the temporary folder's path is too long here to be shown whole");
        editor.Load(save.path);
        QCOMPARE(panel->text(), save.path);
        QCOMPARE(panel->toolTip(), save.path);
    }

    // A screen reader hears every control by the name it is shown with, in
    // NFKC form, and every box, the type list included, by its label.
    void screenReaderNames_data() { kinds_data(); }
    void screenReaderNames()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(mecha);
        editor.ShowAndLoad(save.path);
        EditorFrame &form = editor.Form();
        // A widget without an accessible interface yields "(none)", so the comparison fails with a
        // readable value and no null pointer is used.
        const auto nameOf = [](QWidget *widget) {
            QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
            return control != nullptr ? control->text(QAccessible::Name) : QStringLiteral("(none)");
        };
        const QStringList labels =
            mecha ? QStringList{"機体種類", "耐久力", "機動力"} : QStringList{"Level", "Exp", "指揮力"};
        // Lines the controls up with the labels. The mecha editor's first field is the type list,
        // as its boxes list holds a null pointer at 0.
        QList<QWidget *> fields;
        if (mecha)
            fields = {editor.type, editor.boxes[1], editor.boxes[2]};
        else
            fields = {editor.boxes[0], editor.boxes[1], editor.boxes[2]};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(nameOf(fields[i]), labels[i]);
        if (mecha) {
            // With another entry chosen, the name must still be the label and not the text of the
            // selected item.
            editor.type->setCurrentIndex(12);
            QCOMPARE(nameOf(editor.type), QStringLiteral("機体種類"));
        }
        // NFKC turns full-width letters and stops into plain ones, so Ｈｅｌｐ is read as Help and
        // Ａｂｏｕｔ．．． as About...; the Japanese captions stay as they are.
        const QStringList buttons{"ファイル読み込み", "クリアー", "ファイル書き込み", "Help",
                                  "About...",         "戻る"};
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(nameOf(editor.buttons[i]), buttons[i]);
        QCOMPARE(nameOf(editor.tabs), mecha ? QStringLiteral("機体") : QStringLiteral("人物"));
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(editor.tabs);
        QStringList tabNames;
        // Counts children with the tab role, because the control is also the parent of the boxes
        // and labels.
        for (int i = 0; i < tabs->childCount(); ++i) {
            if (tabs->child(i)->role() == QAccessible::PageTab)
                tabNames.append(tabs->child(i)->text(QAccessible::Name));
        }
        // One named tab and the numbers 1 to 31, so from index 1 on the name equals the index.
        QCOMPARE(tabNames.size(), 32);
        QCOMPARE(tabNames.first(), QStringLiteral("主人公"));
        QCOMPARE(tabNames[5], QStringLiteral("5"));
        QCOMPARE(tabNames.last(), QStringLiteral("31"));
        QCOMPARE(nameOf(Child(&form, "pictureFrame")), QStringLiteral("絵の枠"));
        // The shown texts stay full-width.
        QCOMPARE(editor.buttons[3]->text(), QStringLiteral("Ｈｅｌｐ"));
        QCOMPARE(editor.tabs->TabText(5), QStringLiteral("５"));
    }

    void tabsLieInRowsAboveTheFields()
    {
        ScopedEditorHooks hooks;
        CreatedForm<CharacterEditor> form;
        TabControl *tabs = form.Definition()->slotTabs;
        QCOMPARE(tabs->Count(), 32);
        QCOMPARE(tabs->TabText(0), QStringLiteral("主人公"));
        QCOMPARE(tabs->TabText(5), QStringLiteral("５"));
        QCOMPARE(tabs->TabText(31), QStringLiteral("３１"));
        // With 32 tabs in a control 145 pixels wide, one row would not do; the checks below rely
        // on there being several.
        QVERIFY(tabs->RowCount() > 1);
        // Grows by one rectangle per tab. Testing against it before adding shows that no tab
        // overlaps an earlier one.
        QRegion covered;
        for (int i = 0; i < tabs->Count(); ++i) {
            const QRect r = tabs->TabRect(i);
            QVERIFY(tabs->rect().contains(r));
            QVERIFY(!covered.intersects(r));
            covered += r;
        }
        // Every tab and the page lie above the first label.
        QVERIFY(covered.boundingRect().bottom() < form.Definition()->levelBox->geometry().top());
        // QRect::bottom() is the last row of pixels inside the rectangle, so the page starts one
        // below: tabs ending at 99 put its top at 100.
        QVERIFY(tabs->PageRect().top() == covered.boundingRect().bottom() + 1);
        // The selected tab's row stands next to the page.
        for (int selected : {0, 13, 31}) {
            // The rectangles are read again after the selection, since choosing a tab can move its
            // row. The first, a middle and the last tab are tried.
            tabs->SetCurrentIndex(selected);
            QCOMPARE(tabs->TabRect(selected).bottom() + 1, tabs->PageRect().top());
        }
    }

    // Sets the two ways of changing tabs apart: SetCurrentIndex is for code and stays silent,
    // while SelectTab and the keys act for the user and emit CurrentChanged.
    void onlyTheUsersSelectionRaisesTheChange()
    {
        ScopedEditorHooks hooks;
        TabControl tabs;
        tabs.resize(145, 433);
        tabs.SetTabs({"a", "b", "c"});
        QSignalSpy changes(&tabs, &TabControl::CurrentChanged);
        // The index changes but nothing is emitted, so code can switch tabs without setting off
        // the handlers meant for the user.
        tabs.SetCurrentIndex(2);
        QCOMPARE(tabs.CurrentIndex(), 2);
        QCOMPARE(changes.count(), 0);

        tabs.SelectTab(1);
        QCOMPARE(changes.count(), 1);
        // takeFirst() also removes the record, so the count of 0 below covers just the two calls
        // that follow.
        QCOMPARE(changes.takeFirst().value(0).toInt(), 1);
        tabs.SelectTab(1); // the selected tab again: no change
        tabs.SelectTab(3); // no such tab
        QCOMPARE(changes.count(), 0);

        // Right moves from 1 to 2 and emits; the second Right stays at 2 in silence; Home goes to
        // 0 and emits. That makes the two signals counted at the end.
        QTest::keyClick(&tabs, Qt::Key_Right);
        QCOMPARE(tabs.CurrentIndex(), 2);
        QTest::keyClick(&tabs, Qt::Key_Right); // past the last: stays
        QTest::keyClick(&tabs, Qt::Key_Home);
        QCOMPARE(tabs.CurrentIndex(), 0);
        QCOMPARE(changes.count(), 2);
    }
};

QTEST_MAIN(TestEditorWindows)
#include "EditorWindowsTest.moc"
