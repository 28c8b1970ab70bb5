// Files later starts hand over: to the open editor after its question, to
// the first editor opened when none is, and only once no box, dialog or
// menu is open.
#include "app/OpenRequests.h"
#include "widgets/CreatedForm.h"

#include "EditorDriver.h"
#include "app/SelectionWindow.h"
#include "app/Startup.h"
#include "ui_SelectionWindow.h"
#include "widgets/FontSubstitutions.h"
#include "widgets/InstanceHandOver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Compared whole with the recorded message texts, so a change of a single character in the
// editor's question fails the edited rows.
const QString kDiscard = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");

// The selection window the program made, as a top-level window.
SelectionWindow *ShownSelectionWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *selection = qobject_cast<SelectionWindow *>(window))
            return selection;
    }
    return nullptr;
}

// The character editor when it is the modal window, nothing over it.
CharacterEditor *ModalCharacterEditor()
{
    return qobject_cast<CharacterEditor *>(QApplication::activeModalWidget());
}

// The selection window as the program's main window for one test.
class MainSelection {
public:
    MainSelection() { window.show(); }
    CreatedForm<SelectionWindow> window;
};

// Presses "次へ" and runs drive once the character editor is up and modal,
// after it has loaded the save at path unless path is empty.
bool DriveCharacterEditor(SelectionWindow &selection, const QString &path,
                          const std::function<void(CharacterEditor *)> &drive)
{
    bool driven = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CharacterEditor *editor = ModalCharacterEditor();
        if (editor != nullptr && editor->isVisible()) {
            poll.stop();
            driven = true;
            if (!path.isEmpty()) {
                OpenDialog::Hook::QueueName(path);
                editor->LoadClicked();
            }
            drive(editor);
            if (editor->isVisible()) {
                MessageHook::QueueAnswer(MessageAnswer::Yes);
                editor->close();
            }
        }
    });
    poll.start();
    selection.SetItemIndex(0);
    selection.Definition()->nextButton->click();
    return driven;
}

// The program as most cases start it: the hooks scripted, two saves, the
// selection window and the requests to open files it takes.
struct TwoSaves {
    ScopedEditorHooks hooks;
    SaveFixture first{ValidImage()};
    SaveFixture second{ValidImage(), QStringLiteral("save2.fts")};
    MainSelection main;
    OpenRequests requests{&main.window};
};

} // namespace

class TestOpenRequests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void withNoEditorTheFileWaitsForTheFirstOne()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        MainSelection main;
        OpenRequests requests(&main.window);
        requests.Take(save.path);
        QVERIFY(requests.Waiting().isEmpty());
        QCOMPARE(main.window.PendingFile(), save.path);
        // A later one replaces it: the newest wish counts.
        SaveFixture other(ValidImage(), QStringLiteral("save2.fts"));
        requests.Take(other.path);
        QCOMPARE(main.window.PendingFile(), other.path);

        QString status;
        QVERIFY(DriveCharacterEditor(main.window, QString(), [&](CharacterEditor *editor) {
            QTRY_VERIFY(!editor->StatusPanelText().isEmpty());
            status = editor->StatusPanelText();
        }));
        QCOMPARE(status, other.path);
        QVERIFY(OpenDialog::Hook::FiltersShown().isEmpty());
        QCOMPARE(main.window.PendingFile(), QString());
    }

    // A file handed over brings the program's window to the front.
    void theWindowComesToTheFront()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        MainSelection main;
        // A second window takes the activation first. Without it the main window could be active
        // already, and the check at the end would pass with Take doing nothing.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        elsewhere.activateWindow();
        if (!QTest::qWaitForWindowActive(&elsewhere))
            QSKIP("the window system activates no window");
        OpenRequests requests(&main.window);
        requests.Take(save.path);
        // Activation is granted by the window system through later events, hence the wait instead
        // of a direct comparison.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&main.window));
    }

    void theOpenEditorAsksThenLoads_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loads");
        QTest::newRow("no edits: no question") << false << 0 << true;
        QTest::newRow("edits, answered Yes") << true << int(MessageAnswer::Yes) << true;
        QTest::newRow("edits, answered No") << true << int(MessageAnswer::No) << false;
    }
    void theOpenEditorAsksThenLoads()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, loads);
        TwoSaves program;
        QString status;
        QStringList told;
        QString level;
        QVERIFY(
            DriveCharacterEditor(program.main.window, program.first.path, [&](CharacterEditor *editor) {
                if (edited)
                    editor->Definition()->levelBox->setText(QStringLiteral("77"));
                MessageHook::Clear();
                if (answer != 0)
                    MessageHook::QueueAnswer(answer);
                program.requests.Take(program.second.path);
                status = editor->StatusPanelText();
                told = ShownTexts();
                level = editor->Definition()->levelBox->text();
            }));
        QCOMPARE(told, edited ? QStringList{kDiscard} : QStringList());
        QCOMPARE(status, loads ? program.second.path : program.first.path);
        if (!loads)
            QCOMPARE(level, QStringLiteral("77"));
        QVERIFY(program.requests.Waiting().isEmpty());
        QCOMPARE(program.main.window.PendingFile(), QString());
        QCOMPARE(program.first.OnDisk(), program.first.original);
    }

    // While a box or dialog is open over the editor, or a menu, files wait,
    // in their order; once it has closed they are acted on.
    void filesWaitWhileSomethingIsOpen()
    {
        ScopedEditorHooks hooks;
        SaveFixture first(ValidImage());
        SaveFixture third(ValidImage(), QStringLiteral("save3.fts"));
        // As the program shows it: with "\" on Windows.
        const QString missing = ShownPath(first.dir.filePath(QStringLiteral("gone.fts")));
        MainSelection main;
        OpenRequests requests(&main.window);
        QStringList waitingInBox;
        QString statusInBox;
        bool mayActInBox = true;
        QStringList waitingInMenu;
        QString status;
        QStringList told;
        QVERIFY(DriveCharacterEditor(main.window, first.path, [&](CharacterEditor *editor) {
            MessageHook::Clear();

            QDialog box(editor);
            box.setWindowModality(Qt::ApplicationModal);
            QTimer::singleShot(0, &box, [&] {
                mayActInBox = requests.MayActNow();
                requests.Take(missing);
                requests.Take(third.path);
                waitingInBox = requests.Waiting();
                statusInBox = editor->StatusPanelText();
                box.accept();
            });
            box.exec();
            QTRY_VERIFY(requests.Waiting().isEmpty());
            told = ShownTexts();

            // A menu open over the window: the same.
            QMenu menu(editor);
            menu.addAction(QStringLiteral("x"));
            menu.popup(editor->mapToGlobal(QPoint(10, 10)));
            QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
            requests.Take(first.path);
            waitingInMenu = requests.Waiting();
            menu.close();
            QTRY_VERIFY(requests.Waiting().isEmpty());
            status = editor->StatusPanelText();
        }));
        QVERIFY(!mayActInBox);
        QCOMPARE(waitingInBox, (QStringList{missing, third.path}));
        QCOMPARE(statusInBox, first.path);
        // The missing file was tried first and told, then the third loaded.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("gone.fts")), qPrintable(told[0]));
        QCOMPARE(waitingInMenu, QStringList{first.path});
        QCOMPARE(status, first.path);
    }

    // A box gone from the screen whose call has not returned yet: the code
    // that asked still acts on its answer (the range box puts "0" in its box
    // after it), so a file handed over meanwhile waits for the call's end.
    void aFileWaitsUntilTheBoxsCallHasReturned()
    {
        TwoSaves program;
        QString statusWhileReturning;
        QString statusAfterTheCall;
        QString statusAtTheEnd;
        QVERIFY(DriveCharacterEditor(program.main.window, program.first.path,
                                     [&](CharacterEditor *editor) {
                                         // A real box, so that its loop runs.
                                         MessageHook::Remove();
                                         QTimer::singleShot(0, editor, [&] {
                                             QWidget *box = QApplication::activeModalWidget();
                                             if (box == nullptr || box == editor)
                                                 return;
                                             program.requests.Take(program.second.path);
                                             box->hide();
                                             // The box's loop ends only once this event is done: the
                                             // retry runs meanwhile.
                                             QTest::qWait(400);
                                             statusWhileReturning = editor->StatusPanelText();
                                         });
                                         ShowMessageBox(QStringLiteral("x"), QStringLiteral("y"),
                                                        MessageFlag::IconInformation);
                                         statusAfterTheCall = editor->StatusPanelText();
                                         MessageHook::Install(FailOnUnexpectedQuestion);
                                         QTRY_VERIFY(program.requests.Waiting().isEmpty());
                                         statusAtTheEnd = editor->StatusPanelText();
                                     }));
        QCOMPARE(statusWhileReturning, program.first.path);
        QCOMPARE(statusAfterTheCall, program.first.path);
        QCOMPARE(statusAtTheEnd, program.second.path);
    }

    // The whole way: a second start's Send reaches the running program.
    void aSecondStartReachesTheRunningProgram()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        QString pending;
        bool taken = false;
        std::unique_ptr<QThread> sender;
        QElapsedTimer sinceSent;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            SelectionWindow *selection = ShownSelectionWindow();
            if (selection == nullptr || !selection->isVisible())
                return;
            if (!sender) {
                sender.reset(QThread::create([&] { taken = InstanceHandOver::Send(save.path, 5000); }));
                sender->start();
            } else if (sender->isFinished()) {
                // The second start is done once its last word is written;
                // the window hears that word a moment later.
                if (!sinceSent.isValid())
                    sinceSent.start();
                pending = selection->PendingFile();
                if (!pending.isEmpty() || sinceSent.hasExpired(5000))
                    selection->close();
            }
        });
        poll.start();
        QCOMPARE(RunKorvane(true), 0);
        QVERIFY(sender);
        sender->wait();
        QVERIFY(taken);
        QCOMPARE(pending, save.path);
        QVERIFY(MessageHook::Shown().isEmpty());
    }
};

QTEST_MAIN(TestOpenRequests)
#include "OpenRequestsTest.moc"
