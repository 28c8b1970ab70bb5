// A user's data folder on Windows: %LOCALAPPDATA%, as Qt finds it.
#include "platform/UserFolders.h"

#include <QStandardPaths>

QString DefaultUserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
