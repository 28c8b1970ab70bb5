// Files handed over by later starts, opened once nothing else is open.
#include "app/OpenRequests.h"

#include "app/SelectionWindow.h"
#include "editor/EditorFrame.h"
#include "platform/PathForm.h"
#include "widgets/MessageLayer.h"

#include <QApplication>

namespace {

// A box closing sends nothing this object could wait for, so a waiting file
// is tried again this often.
constexpr int kRetryMs = 100;

} // namespace

EditorFrame *OpenRequests::OpenEditor()
{
    // At most one editor window exists; it is a window of its own.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *editor = qobject_cast<EditorFrame *>(window);
        if (editor != nullptr && editor->isVisible())
            return editor;
    }
    return nullptr;
}

OpenRequests::OpenRequests(SelectionWindow *selection, QObject *parent)
    : QObject(parent), selection_(selection)
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &OpenRequests::actOnWaiting);
}

void OpenRequests::Take(const QString &path)
{
    if (stopped_)
        return;
    // The other start's form of the path is brought into this one's.
    waiting_.append(FullPathForm(path));
    bringToFront();
    actOnWaiting();
}

void OpenRequests::Stop()
{
    stopped_ = true;
    waiting_.clear();
    retry_.stop();
}

bool OpenRequests::MayActNow() const
{
    // A box that has closed may still be in its call: the handler that
    // asked goes on once the call returns (a range box puts "0" in its box
    // after it), and a file loaded before that would have the handler act on it.
    if (selection_.isNull() || QApplication::activePopupWidget() != nullptr || MessageUnderWay())
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    EditorFrame *editor = OpenEditor();
    if (editor != nullptr)
        return modal == editor;
    return modal == nullptr;
}

void OpenRequests::bringToFront()
{
    QWidget *front = QApplication::activeModalWidget();
    if (front == nullptr)
        front = OpenEditor();
    if (front == nullptr)
        front = selection_;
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
        if (EditorFrame *editor = OpenEditor())
            Guarded([editor, &path] { editor->OpenSave(path); });
        else
            selection_->SetFileToOpen(path);
    }
    acting_ = false;
    if (waiting_.isEmpty() || stopped_)
        retry_.stop();
    else if (!retry_.isActive())
        retry_.start();
}
