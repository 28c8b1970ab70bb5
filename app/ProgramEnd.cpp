// The end asked from outside: the question, the placements, the loops left.
#include "app/ProgramEnd.h"

#include "about/AboutBox.h"
#include "app/OpenRequests.h"
#include "app/SelectionWindow.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"

#include <QCoreApplication>

namespace {

EditorFrame *openEditor()
{
    if (openCharacterEditor != nullptr)
        return openCharacterEditor;
    return openMechaEditor;
}

} // namespace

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
    if (mayEnd())
        EndNow();
}

bool ProgramEnd::mayEnd()
{
    EditorFrame *editor = openEditor();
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
    // The windows as their close would store them, the innermost first.
    if (openAboutBox != nullptr)
        openAboutBox->StoreAtEnd();
    if (EditorFrame *editor = openEditor())
        editor->StoreAtEnd();
    if (openSelectionWindow != nullptr)
        openSelectionWindow->StoreAtEnd();
    // Every loop, the modal ones' and the question's too, returns; none that
    // starts from now on waits.
    QCoreApplication::exit(0);
}
