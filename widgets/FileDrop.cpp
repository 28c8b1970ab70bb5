// A file dropped on a window, taken only to be read.
#include "widgets/FileDrop.h"

#include "platform/FileAddress.h"
#include "platform/PathForm.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace FileDrop {

QString LocalFile(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return QString();
    const QString name = FileAddress::LocalFile(urls.first());
    // isDir is false for a path that does not exist, so a missing file is not turned away here and
    // its name is still returned.
    if (name.isEmpty() || QFileInfo(name).isDir())
        return QString();
    // A URL's path has "/" on every system: brought into the one form.
    return FullPathForm(name);
}

QString Refusal(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // Only a single file: URL that NamesThisComputer does not claim gets past this; a web address
    // yields an empty text, so Take ignores it.
    if (urls.size() != 1 || !urls.first().isLocalFile() || FileAddress::NamesThisComputer(urls.first()))
        return QString();
    return FileAddress::NotLocalText(urls.first().toString());
}

Qt::DropAction ReadingAction(Qt::DropActions possible)
{
    // Move and link offered together give a link; move alone gives IgnoreAction, and Take then
    // turns the drop away.
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

QString Take(QDropEvent *event)
{
    const QString name = LocalFile(event->mimeData());
    const Qt::DropAction action = ReadingAction(event->possibleActions());
    if ((name.isEmpty() && Refusal(event->mimeData()).isEmpty()) || action == Qt::IgnoreAction) {
        event->ignore();
        return QString();
    }
    // The action is set before accepting because the proposed one could be a move.
    event->setDropAction(action);
    event->accept();
    return name;
}

} // namespace FileDrop
