// "次へ" opens the chosen editor modally over the selection window; the road
// of one edit runs inside it, driven once the editor is on the screen.
#include "ModalPoller.h"
#include "app/SelectionWindow.h"
#include "ui_SelectionWindow.h"
#include "widgets/CreatedForm.h"

#include "EditorDriver.h"

#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Presses "次へ" and runs `drive` once the editor it opened is visible.
template <class Editor>
bool RunEditorFrom(SelectionWindow &selection, const std::function<void(Editor *)> &drive)
{
    // The editor is modal, so click() does not return until it has closed. The poll therefore has
    // to be started before the click, does its work inside it, and driven holds the final answer
    // when it is returned.
    bool driven = false;
    ModalPoller poll([&](QWidget *modal) {
        // A modal widget of another class, such as a message box, casts to null and is passed
        // over. An editor not yet on the screen is left for a later tick.
        auto *editor = qobject_cast<Editor *>(modal);
        if (editor != nullptr && editor->isVisible()) {
            // Stopped before the drive, because a drive may run the event loop itself (qWait,
            // qWaitFor) and a tick in there would enter drive a second time.
            poll.Stop();
            driven = true;
            drive(editor);
            // The window ends whatever the drive did.
            if (editor->isVisible())
                editor->close();
        }
    });
    poll.Start();
    selection.Definition()->nextButton->click();
    return driven;
}

} // namespace

// Each drive notes what it sees in local variables, and the test compares them after RunEditorFrom
// has returned. A failing QVERIFY or QCOMPARE only returns from the function it stands in, so
// inside a lambda it would not end the test.
class TestSelectionWindowOpensEditors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void roadOfOneEdit()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        CreatedForm<SelectionWindow> selection;
        selection.show();
        selection.SetItemIndex(0);

        // These four start with values the checks below reject (null, false, -1, false), so a
        // drive that was cut short cannot pass.
        QWidget *owner = nullptr;
        bool noFileAtFirst = false;
        int shownTab = -1;
        bool closedByBack = false;
        const bool driven = RunEditorFrom<CharacterEditor>(selection, [&](CharacterEditor *editor) {
            Ui::CharacterEditor *ui = editor->Definition();
            owner = editor->parentWidget();
            // Read before the load below, which is what should bring the tabs up and enable
            // writing.
            noFileAtFirst = !ui->slotTabs->isVisible() && !ui->writeButton->isEnabled();
            // The name has to be queued before the click, because the load asks for it while the
            // click is still running.
            OpenDialog::Hook::QueueName(save.path);
            ui->loadButton->click();
            ui->levelBox->setText(QStringLiteral("77"));
            // setText from code moves no focus, so leaving the box is called by hand to have the
            // 77 taken over.
            editor->LevelBoxLeft();
            ui->slotTabs->SelectTab(5);
            shownTab = editor->ShownTab();
            ui->writeButton->click();
            ui->backButton->click();
            // Noted here, since RunEditorFrom closes an editor that is still visible and would
            // hide a Back button that did nothing.
            closedByBack = !editor->isVisible();
        });
        QVERIFY(driven);
        QCOMPARE(owner, static_cast<QWidget *>(&selection));
        QVERIFY(noFileAtFirst);
        QCOMPARE(shownTab, 5);
        QVERIFY(closedByBack);
        // The editor was a child of the selection window while open, so an empty list shows that
        // it was destroyed and not merely hidden.
        QVERIFY(selection.findChildren<CharacterEditor *>().isEmpty());
        QCOMPARE(selection.ItemIndex(), 0);

        QList<ShownMessage> shown = MessageHook::Shown();
        // One message for the whole road: loading, editing and changing tabs told nothing, and the
        // write reported once.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, ShownMessage::Plain);
        QCOMPARE(shown[0].text, QStringLiteral("データを書き換えました。"));
        // The level is the single byte at offset 31. Typing 77 and writing must change that byte
        // to 77 and leave the rest of the save as it was.
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{31});
        QCOMPARE(int(quint8(save.OnDisk()[31])), 77);
        // The backup holds the bytes from before the write, so it equals the original and lacks
        // the 77.
        QCOMPARE(ReadWholeFile(save.BackUp()), save.original);
    }

    void mechaChoiceOpensTheMechaEditor()
    {
        ScopedEditorHooks hooks;
        CreatedForm<SelectionWindow> selection;
        selection.show();
        selection.SetItemIndex(1);
        bool onlyMecha = false;
        const bool driven = RunEditorFrom<MechaEditor>(selection, [&](MechaEditor *editor) {
            // Looked up while the editor is open, since by the time RunEditorFrom returns it is
            // gone from the children.
            onlyMecha = selection.findChildren<CharacterEditor *>().isEmpty()
                        && editor->parentWidget() == &selection;
            editor->Definition()->backButton->click();
        });
        QVERIFY(driven);
        QVERIFY(onlyMecha);
        QVERIFY(selection.findChildren<MechaEditor *>().isEmpty());
    }

    void fileToOpenLoadsInTheFirstEditorOnly_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("missing");
        QTest::newRow("characters, a save") << false << kFixtureSize << false;
        QTest::newRow("mecha, a save") << true << kFixtureSize << false;
        QTest::newRow("mecha, a short save: the notice") << true << 27100 << false;
        QTest::newRow("characters, a missing file: the open text") << false << kFixtureSize << true;
    }
    // Loads the same file twice, first through the dialog and then through SetFileToOpen, and
    // expects the same messages both ways. A third editor, of the other kind, must then start
    // empty.
    void fileToOpenLoadsInTheFirstEditorOnly()
    {
        QFETCH(bool, mecha);
        QFETCH(int, size);
        QFETCH(bool, missing);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage(size));
        // As the program shows it: with "\" on Windows.
        const QString name =
            missing ? ShownPath(save.dir.filePath(QStringLiteral("gone.fts"))) : save.path;

        // What ファイル読み込み shows for the same file, in an editor of the same kind.
        QStringList picked;
        {
            // The block ends this window before the one under test is made, leaving just the texts
            // in picked.
            CreatedForm<SelectionWindow> selection;
            selection.show();
            selection.SetItemIndex(mecha ? 1 : 0);
            // Takes the base class, so the one lambda serves both the CharacterEditor and the
            // MechaEditor call.
            const auto pick = [&](EditorFrame *editor) {
                OpenDialog::Hook::QueueName(name);
                editor->LoadClicked();
            };
            QVERIFY(mecha ? RunEditorFrom<MechaEditor>(selection, pick)
                          : RunEditorFrom<CharacterEditor>(selection, pick));
            for (const ShownMessage &m : MessageHook::Shown())
                picked.append(m.text);
            MessageHook::Clear();
        }

        CreatedForm<SelectionWindow> selection;
        selection.SetFileToOpen(name);
        selection.show();
        // 次へ with no choice opens nothing and keeps the file for the editor to come.
        selection.Definition()->nextButton->click();
        QCOMPARE(MessageHook::Shown().size(), 1);
        // Drops the warning about the missing choice, which would otherwise be counted among the
        // editor's own messages in told.
        MessageHook::Clear();
        selection.SetItemIndex(mecha ? 1 : 0);

        QString status;
        bool tabsShown = false;
        QStringList told;
        int dialogsShown = -1;
        const auto look = [&](EditorFrame *editor) {
            (void)QTest::qWaitFor([&] { return !editor->StatusPanelText().isEmpty(); }, 5000);
            QCoreApplication::processEvents();
            status = editor->StatusPanelText();
            // isVisibleTo asks whether the tabs would show along with the editor, whatever the
            // state of the editor's own window.
            tabsShown = editor->findChild<TabControl *>()->isVisibleTo(editor);
            for (const ShownMessage &m : MessageHook::Shown())
                told.append(m.text);
            dialogsShown = int(OpenDialog::Hook::FiltersShown().size());
        };
        QVERIFY(mecha ? RunEditorFrom<MechaEditor>(selection, look)
                      : RunEditorFrom<CharacterEditor>(selection, look));
        QCOMPARE(status, name);
        QCOMPARE(tabsShown, !missing);
        QCOMPARE(told, picked);
        // Messages are expected in the last two rows, the 27100 byte save and the missing file.
        // The short save still shows its tabs, as the check on tabsShown demands.
        QCOMPARE(told.isEmpty(), size == kFixtureSize && !missing);
        // Loaded as the dialog's pick is loaded, without the dialog.
        QCOMPARE(dialogsShown, 1);

        // The next editor, of either kind, starts with no file.
        MessageHook::Clear();
        selection.SetItemIndex(mecha ? 0 : 1);
        bool fresh = false;
        const auto second = [&](EditorFrame *editor) {
            // Gives a file wrongly kept from the first editor time to load, so that the empty
            // status means something.
            QTest::qWait(20);
            fresh = editor->StatusPanelText().isEmpty() && MessageHook::Shown().isEmpty();
        };
        QVERIFY(mecha ? RunEditorFrom<CharacterEditor>(selection, second)
                      : RunEditorFrom<MechaEditor>(selection, second));
        QVERIFY(fresh);
    }

    // Opens the same kind of editor twice from one window. The first drive loads a save and leaves
    // its editor open for RunEditorFrom to close; the second must find no trace of that save.
    void everyOpeningStartsWithNoFile()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        CreatedForm<SelectionWindow> selection;
        selection.show();
        selection.SetItemIndex(0);
        QVERIFY(RunEditorFrom<CharacterEditor>(selection, [&](CharacterEditor *editor) {
            OpenDialog::Hook::QueueName(save.path);
            editor->Definition()->loadButton->click();
        }));
        bool fresh = false;
        QVERIFY(RunEditorFrom<CharacterEditor>(selection, [&](CharacterEditor *editor) {
            fresh = !editor->Definition()->slotTabs->isVisible() && editor->StatusPanelText().isEmpty()
                    && !editor->Definition()->clearButton->isEnabled();
        }));
        QVERIFY(fresh);
    }
};

QTEST_MAIN(TestSelectionWindowOpensEditors)
#include "SelectionWindowOpensEditorsTest.moc"
