// The application title, from the program file's name.
#include "platform/AppTitle.h"

#include <QCoreApplication>

// Cuts a title out of a program path; ApplicationTitle feeds it this process's path once and keeps
// the result.
QString TitleFromProgramPath(const QString &programPath)
{
    // A missing separator gives -1, so the name then starts at 0.
    qsizetype nameStart = programPath.lastIndexOf(QLatin1Char('/')) + 1;
    nameStart = std::max(nameStart, programPath.lastIndexOf(QLatin1Char('\\')) + 1);
    QString name = programPath.mid(nameStart);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    // Computed on the first call and then fixed, so the application object must exist by then.
    static const QString title = [] {
        QString path = QCoreApplication::applicationFilePath();
        if (path.isEmpty() && !QCoreApplication::arguments().isEmpty())
            path = QCoreApplication::arguments().constFirst();
        return TitleFromProgramPath(path);
    }();
    return title;
}
