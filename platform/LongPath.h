#pragma once
// Windows only: a path as the system's wide-character calls take it, in the
// form that has no length limit (\\?\C:\… or \\?\UNC\server\share\…), so
// that a save deeper than 260 characters opens and writes like any other.
#include <QString>

#include <string>

std::wstring LongPath(const QString &path);
