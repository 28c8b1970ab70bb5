// The end asked from outside: the question, the placements, the loops left.
#include "app/ProgramEnd.h"

#include "app/OpenRequests.h"
#include "editor/EditorFrame.h"
#include "widgets/FormBase.h"

#include <QApplication>

ProgramEnd::ProgramEnd(QObject *parent) : QObject(parent) {}

void ProgramEnd::Request()
{
    if (ended_)
        return;
    // A second request while the question is open: the user is not there
    // to answer, or insists.
    if (asking_) {
        EndNow();
        return;
    }
    QMetaObject::invokeMethod(this, &ProgramEnd::askThenEnd, Qt::QueuedConnection);
}

void ProgramEnd::askThenEnd()
{
    if (ended_ || asking_)
        return;
    // The editor asks already (for ファイル読み込み, say): that question is
    // the signal's too, so that one signal brings one question; its Yes lets
    // the edits go, and the program ends.
    EditorFrame *editor = OpenRequests::OpenEditor();
    if (editor != nullptr && editor->AskingAboutEdits()) {
        asking_ = true;
        connect(
            editor, &EditorFrame::EditsQuestionAnswered, this,
            [this](bool discard) {
                asking_ = false;
                if (discard)
                    EndNow();
            },
            Qt::SingleShotConnection);
        return;
    }
    if (mayEnd())
        EndNow();
}

bool ProgramEnd::mayEnd()
{
    EditorFrame *editor = OpenRequests::OpenEditor();
    if (editor == nullptr || !editor->HasUnwrittenEdits())
        return true;
    asking_ = true;
    const bool yes = editor->ConfirmDiscardingEdits();
    asking_ = false;
    return yes && !ended_;
}

bool ProgramEnd::SessionEnding(bool interactionAllowed)
{
    if (ended_)
        return true;
    if (interactionAllowed && !mayEnd())
        return ended_;
    EndNow();
    return true;
}

void ProgramEnd::EndNow()
{
    if (ended_)
        return;
    ended_ = true;
    if (requests_ != nullptr)
        requests_->Stop();
    // Every window on the screen as its close would store it: the selection
    // window, an editor, an about box.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *form = qobject_cast<FormBase *>(window);
        if (form != nullptr && form->isVisible())
            form->StoreAtEnd();
    }
    // Every loop, the modal ones' and the question's too, returns; none that
    // starts from now on waits.
    QCoreApplication::exit(0);
}
