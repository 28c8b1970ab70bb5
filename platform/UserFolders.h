#pragma once
// The folders a user's own data lives under, as each system names them.
#include <QString>

// Where programs keep a user's data when nothing else is set: ~/.local/share
// on Linux, %LOCALAPPDATA% on Windows.
QString DefaultUserDataFolder();
