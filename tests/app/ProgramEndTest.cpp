// The end asked from outside the windows: SIGTERM and SIGHUP to the real
// run, and the session's end. With unwritten edits the editor asks first;
// Yes, or a second signal while it asks, ends the program; every open
// window's placement is stored as its close would store it.
#include "app/ProgramEnd.h"
#include "widgets/CreatedForm.h"

#include "EditorDriver.h"
#include "app/OpenRequests.h"
#include "app/SelectionWindow.h"
#include "app/Startup.h"
#include "ui_SelectionWindow.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

namespace {

// Also how questionBox tells this question from any other message box.
const QString kDiscard = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");

QByteArray Hive()
{
    return ReadWholeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/korvane/HKEY_LOCAL_MACHINE.reg");
}

void RemoveHive()
{
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/korvane/HKEY_LOCAL_MACHINE.reg");
}

// Whether the hive holds a placement (its "Top") under the key of unit.
bool PlacementStored(const QByteArray &unit)
{
    const QByteArray text = Hive();
    const qsizetype key = text.indexOf("\\KORVAN_E\\" + unit + "]\n");
    if (key < 0)
        return false;
    const qsizetype next = text.indexOf("\n[", key);
    return text.mid(key, next < 0 ? -1 : next - key).contains("\"Top\"=dword:");
}

// One step of a run: done once when its condition first holds. An action
// that opens a window of its own is queued, so that the steps go on in it.
struct Step {
    // Asked on every tick until it holds, so it must change nothing and must cope with windows
    // that do not exist yet.
    std::function<bool()> when;
    std::function<void()> then;
};

// Polls the steps in order while the program's loops run.
class Steps {
public:
    // Build it before the loop it is to drive: RunKorvane and exec block, and the ticks come from
    // inside them. The lambda holds this, and its connection ends with the timer, which is a
    // member.
    explicit Steps(QList<Step> steps) : steps_(std::move(steps))
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (next_ < steps_.size() && steps_[next_].when()) {
                // The index moves on before the action runs. An action may sit in an editor's
                // modal loop until much later steps are done, and those ticks must already look at
                // the next step.
                const auto then = steps_[next_++].then;
                QTimer::singleShot(0, then);
            }
        });
        poll_.start();
    }
    // Counts the steps whose condition has held. A value below the number of steps is the index of
    // the one that never came.
    qsizetype Done() const { return next_; }

private:
    QList<Step> steps_;
    qsizetype next_ = 0;
    QTimer poll_;
};

// The selection window the program made, as a top-level window.
SelectionWindow *ShownSelectionWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *selection = qobject_cast<SelectionWindow *>(window))
            return selection;
    }
    return nullptr;
}

QMessageBox *QuestionBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box != nullptr && box->text() == kDiscard ? box : nullptr;
}

void Press(QMessageBox *box, const QString &caption)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == caption)
            button->click();
    }
}

CharacterEditor *ModalCharacterEditor()
{
    return qobject_cast<CharacterEditor *>(QApplication::activeModalWidget());
}

bool SelectionUp()
{
    return ShownSelectionWindow() != nullptr && ShownSelectionWindow()->isVisible()
           && QApplication::activeModalWidget() == nullptr;
}

bool EditorUpWithFile()
{
    return ModalCharacterEditor() != nullptr && !ModalCharacterEditor()->StatusPanelText().isEmpty();
}

// The first step of a run: the selection window's 次へ on the first item
// opens the character editor.
Step OpenCharacterEditor()
{
    return {SelectionUp, [] {
                ShownSelectionWindow()->SetItemIndex(0);
                ShownSelectionWindow()->Definition()->nextButton->click();
            }};
}

// The last steps of a run that goes on: once editorUp, whether the edit of
// 77 is still there, then the editor and the selection window closed as a
// user closes them.
QList<Step> CloseAsAUser(const std::function<bool()> &editorUp, bool &stillRunning)
{
    return {{editorUp,
             [&stillRunning] {
                 stillRunning =
                     ModalCharacterEditor()->Definition()->levelBox->text() == QStringLiteral("77");
                 ModalCharacterEditor()->close();
             }},
            {[] { return QuestionBox() != nullptr; },
             [] { Press(QuestionBox(), QStringLiteral("はい(&Y)")); }},
            {SelectionUp, [] { ShownSelectionWindow()->close(); }}};
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void init() { RemoveHive(); }

    void aSignalWithNothingToLoseEndsAtOnce_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("withEditor");
        QTest::newRow("SIGTERM, selection window") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP, selection window") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM, editor with no edits") << int(SIGTERM) << true;
    }
    void aSignalWithNothingToLoseEndsAtOnce()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, withEditor);
        ScopedMessageHook hook;
        SaveFixture save(ValidImage());
        CommandLine line;
        line.file = save.path;
        QList<Step> steps;
        if (withEditor) {
            steps.append(OpenCharacterEditor());
            steps.append({EditorUpWithFile, [signalNumber] { ::raise(signalNumber); }});
        } else {
            steps.append({SelectionUp, [signalNumber] { ::raise(signalNumber); }});
        }
        Steps run(steps);
        QCOMPARE(RunKorvane(true, line), 0);
        QCOMPARE(run.Done(), steps.size());
        QVERIFY(MessageHook::Shown().isEmpty());
        QVERIFY(PlacementStored("UNIT1"));
        QCOMPARE(PlacementStored("UNIT2"), withEditor);
        QVERIFY(ShownSelectionWindow() == nullptr);
        QVERIFY(OpenRequests::OpenEditor() == nullptr);
    }

    // With unwritten edits the real question comes up over the editor.
    void aSignalWithEditsAsksFirst_data()
    {
        QTest::addColumn<QString>("reply"); // a button's text, or "signal"
        QTest::addColumn<bool>("ends");
        QTest::newRow("はい ends") << QStringLiteral("はい(&Y)") << true;
        QTest::newRow("いいえ keeps it running") << QStringLiteral("いいえ(&N)") << false;
        QTest::newRow("a second signal ends") << QStringLiteral("signal") << true;
    }
    void aSignalWithEditsAsksFirst()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ends);
        SaveFixture save(ValidImage());
        CommandLine line;
        line.file = save.path;
        bool stillRunning = false;
        QList<Step> steps{
            OpenCharacterEditor(),
            {EditorUpWithFile,
             [] {
                 ModalCharacterEditor()->Definition()->levelBox->setText(QStringLiteral("77"));
                 ::raise(SIGTERM);
             }},
            {[] { return QuestionBox() != nullptr; },
             [reply] {
                 if (reply == QStringLiteral("signal"))
                     ::raise(SIGTERM);
                 else
                     Press(QuestionBox(), reply);
             }},
        };
        if (!ends) {
            // Still there with the edit; then closed as a user would.
            steps.append(CloseAsAUser([] { return ModalCharacterEditor() != nullptr; }, stillRunning));
        }
        Steps run(steps);
        QCOMPARE(RunKorvane(true, line), 0);
        QCOMPARE(run.Done(), steps.size());
        QCOMPARE(stillRunning, !ends);
        QVERIFY(PlacementStored("UNIT1"));
        QVERIFY(PlacementStored("UNIT2"));
        QCOMPARE(save.OnDisk(), save.original);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // A signal while ファイル読み込み asks about the edits: that question is the
    // signal's too, never a second one over it; its はい ends the program.
    void aSignalWhileTheLoadAsksAsksNothingMore_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ends");
        QTest::newRow("はい ends") << QStringLiteral("はい(&Y)") << true;
        QTest::newRow("いいえ keeps it running") << QStringLiteral("いいえ(&N)") << false;
    }
    void aSignalWhileTheLoadAsksAsksNothingMore()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ends);
        SaveFixture save(ValidImage());
        CommandLine line;
        line.file = save.path;
        OpenDialog::Hook::Install();
        const auto removeHook = qScopeGuard([] { OpenDialog::Hook::Remove(); });
        OpenDialog::Hook::QueueName(QString());
        QPointer<QMessageBox> first;
        QElapsedTimer sinceSignal;
        bool oneQuestion = false;
        bool stillRunning = false;
        QList<Step> steps{
            OpenCharacterEditor(),
            {EditorUpWithFile,
             [] {
                 ModalCharacterEditor()->Definition()->levelBox->setText(QStringLiteral("77"));
                 ModalCharacterEditor()->Definition()->loadButton->click();
             }},
            {[] { return QuestionBox() != nullptr; },
             [&] {
                 first = QuestionBox();
                 sinceSignal.start();
                 ::raise(SIGTERM);
             }},
            // Time for the signal to be taken and for a question of its own.
            {[&] { return sinceSignal.isValid() && sinceSignal.elapsed() > 300; },
             [&] {
                 oneQuestion = !first.isNull() && QuestionBox() == first.data();
                 if (!first.isNull())
                     Press(first, reply);
             }},
        };
        if (!ends) {
            // The load goes on to its dialog, cancelled: the edit stays.
            steps.append(CloseAsAUser(
                [] {
                    return QApplication::activeModalWidget() == ModalCharacterEditor()
                           && ModalCharacterEditor() != nullptr;
                },
                stillRunning));
        }
        Steps run(steps);
        QCOMPARE(RunKorvane(true, line), 0);
        QCOMPARE(run.Done(), steps.size());
        QVERIFY(oneQuestion);
        QCOMPARE(stillRunning, !ends);
        QCOMPARE(save.OnDisk(), save.original);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The session's end: asked when the session lets us, else ended at once.
    void theSessionsEnd_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("no edits") << false << true << 0 << true;
        QTest::newRow("edits, answered Yes") << true << true << int(MessageAnswer::Yes) << true;
        QTest::newRow("edits, answered No: the session is stopped")
            << true << true << int(MessageAnswer::No) << false;
        QTest::newRow("edits, no asking allowed") << true << false << 0 << true;
    }
    void theSessionsEnd()
    {
        QFETCH(bool, edited);
        QFETCH(bool, interaction);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        CreatedForm<SelectionWindow> selection;
        selection.show();
        ProgramEnd end;
        bool goesOn = !ends;
        QStringList told;
        QList<Step> steps{
            {SelectionUp,
             [&selection] {
                 selection.SetItemIndex(0);
                 selection.Definition()->nextButton->click();
             }},
            {[] { return ModalCharacterEditor() != nullptr; },
             [&] {
                 OpenDialog::Hook::QueueName(save.path);
                 ModalCharacterEditor()->LoadClicked();
                 if (edited)
                     ModalCharacterEditor()->Definition()->levelBox->setText(QStringLiteral("77"));
                 MessageHook::Clear();
                 if (answer != 0)
                     MessageHook::QueueAnswer(answer);
                 goesOn = end.SessionEnding(interaction);
                 for (const ShownMessage &shown : MessageHook::Shown())
                     told.append(shown.text);
                 if (!goesOn) {
                     MessageHook::QueueAnswer(MessageAnswer::Yes);
                     ModalCharacterEditor()->close();
                     QCoreApplication::exit(0);
                 }
             }},
        };
        Steps run(steps);
        QApplication::exec();
        QCOMPARE(run.Done(), steps.size());
        QCOMPARE(goesOn, ends);
        QCOMPARE(end.Ended(), ends);
        QCOMPARE(told, edited && interaction ? QStringList{kDiscard} : QStringList());
        QCOMPARE(PlacementStored("UNIT1"), ends);
        QVERIFY(PlacementStored("UNIT2"));
    }
};

QTEST_MAIN(TestProgramEnd)
#include "ProgramEndTest.moc"
