#pragma once
// A file dropped on a window: what a drag or drop of a save carries, and how
// a window that only reads the file takes it.
#include <QString>
#include <Qt>

class QDropEvent;
class QMimeData;

namespace FileDrop {

// The one local file the data carries; empty for anything else: several
// files, a folder, a remote address, text.
QString LocalFile(const QMimeData *data);

// The refusal of data that carries one file: address of another computer
// (file://host/…), the command line's text; empty for anything else.
QString Refusal(const QMimeData *data);

// A drop only reads the file: a copy, else a link, never a move, which would
// let the source delete it. IgnoreAction when neither is possible.
Qt::DropAction ReadingAction(Qt::DropActions possible);

// Accepts a drag or a drop that carries one local file to read and returns
// that file; accepts one that has a Refusal, to tell it, and returns
// nothing; ignores anything else and returns nothing.
QString Take(QDropEvent *event);

} // namespace FileDrop
