// Files handed over by later starts, opened once nothing else is open.
#include "app/OpenRequests.h"

#include "app/SelectionWindow.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "platform/MessageLayer.h"

#include <QApplication>

namespace {

// A box closing sends nothing this object could wait for, so a waiting file
// is tried again this often.
constexpr int kRetryMs = 100;

EditorFrame *openEditor()
{
    if (openCharacterEditor != nullptr)
        return openCharacterEditor;
    return openMechaEditor;
}

} // namespace

OpenRequests::OpenRequests(QObject *parent) : QObject(parent)
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &OpenRequests::actOnWaiting);
}

void OpenRequests::Take(const QString &path)
{
    if (stopped_)
        return;
    waiting_.append(path);
    bringToFront();
    actOnWaiting();
}

void OpenRequests::Stop()
{
    stopped_ = true;
    waiting_.clear();
    retry_.stop();
}

bool OpenRequests::MayActNow()
{
    if (openSelectionWindow == nullptr || QApplication::activePopupWidget() != nullptr)
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    EditorFrame *editor = openEditor();
    if (editor != nullptr)
        return modal == editor;
    return modal == nullptr;
}

void OpenRequests::bringToFront()
{
    QWidget *front = QApplication::activeModalWidget();
    if (front == nullptr)
        front = openEditor();
    if (front == nullptr)
        front = openSelectionWindow;
    if (front == nullptr)
        return;
    if (front->isMinimized())
        front->showNormal();
    front->raise();
    front->activateWindow();
}

void OpenRequests::actOnWaiting()
{
    // The question and the load may open boxes of their own, whose loops
    // would run this again.
    if (acting_)
        return;
    acting_ = true;
    while (!waiting_.isEmpty() && !stopped_ && MayActNow()) {
        const QString path = waiting_.takeFirst();
        if (EditorFrame *editor = openEditor())
            Guarded([editor, &path] { editor->OpenSave(path); });
        else
            openSelectionWindow->SetFileToOpen(path);
    }
    acting_ = false;
    if (waiting_.isEmpty() || stopped_)
        retry_.stop();
    else if (!retry_.isActive())
        retry_.start();
}
