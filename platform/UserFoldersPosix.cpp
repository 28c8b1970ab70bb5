// A user's data folder on Linux: the XDG default below the home folder.
#include "platform/UserFolders.h"

#include <QDir>

QString DefaultUserDataFolder()
{
    return QDir::homePath() + QStringLiteral("/.local/share");
}
