#pragma once
// The folders a user's own data lives under, as each system names them.
// Linux: ~/.local/share.
// Windows: %LOCALAPPDATA%.
#include <QString>

// Where programs keep a user's data when nothing else is set.
QString DefaultUserDataFolder();
