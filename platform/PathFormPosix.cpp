// The one form of a path on Linux: absolute, never cleaned.
#include "platform/PathForm.h"

#include <QDir>
#include <QFile>

QString FullPathForm(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // Only joined to the folder: cleaning "a/link/../b" as a string would
    // name another file where a link stands on the way.
    return QDir::currentPath() + u'/' + path;
}

bool IsPathSeparator(QChar ch)
{
    return ch == u'/';
}

QStringList ProgramArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}
