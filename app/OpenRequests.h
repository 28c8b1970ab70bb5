#pragma once
// The files later starts hand over to this running program: each goes to
// the open editor (after its unwritten-edits question) or, with none open, to
// the first editor opened, as a first start's file does. A file is acted on
// only while no message box, dialog, menu or write is open; until then it
// waits, in the order the files came.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class EditorFrame;
class SelectionWindow;

class OpenRequests : public QObject {
    Q_OBJECT
public:
    // selection: the main window, which keeps a file for the first editor.
    explicit OpenRequests(SelectionWindow *selection, QObject *parent = nullptr);

    // A file handed over: the program's window comes to the front, and the
    // file is opened as soon as nothing else is open.
    void Take(const QString &path);

    // The files not acted on yet.
    QStringList Waiting() const { return waiting_; }

    // Whether a file may be acted on now: no box, dialog or menu over the
    // selection window or the open editor.
    bool MayActNow() const;

    // The editor window on the screen, or nullptr.
    static EditorFrame *OpenEditor();

    // No file is acted on any more: the program is ending.
    void Stop();

private:
    void actOnWaiting();
    void bringToFront();

    QPointer<SelectionWindow> selection_;
    QStringList waiting_;
    QTimer retry_;
    bool acting_ = false;
    bool stopped_ = false;
};
