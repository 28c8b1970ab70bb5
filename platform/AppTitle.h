#pragma once
// The application title: the program file's name without folder and extension.
#include <QString>

// The application title: the program file's name without its folder, cut at
// its first dot, the first letter as it is and every later one in lower case
// ("EDITOR.EXE" gives "Editor", build/korvane and korvane.exe give "korvane").
QString TitleFromProgramPath(const QString &programPath);

// The title of this process, derived from its own program file.
QString ApplicationTitle();
