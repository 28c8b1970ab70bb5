#pragma once
// The one form of a path the program works with. Every path that comes from
// outside (a command line, a second start's hand-over, a drop, the open
// dialog, a korvane-cli argument) is brought into it where it enters, so one
// file has one name inside the program, and the file layer splits it the
// way the system walks it.
// Linux: absolute, joined to the current folder and never cleaned, so that
// "a/link/../b" keeps naming the file the system opens.
// Windows: the full path GetFullPathNameW makes of it ("\" between folders,
// ".\" and "..\" resolved as the system resolves them).
#include <QChar>
#include <QString>
#include <QStringList>

// The one form of path; "" for "".
QString FullPathForm(const QString &path);

// Whether ch separates folders in a path: "/" on Linux, "\" and "/" on Windows.
bool IsPathSeparator(QChar ch);

// path as the user reads and pastes it: "\" between folders on Windows, as
// it is on Linux.
QString ShownPath(const QString &path);

// The program's arguments as the system holds them, the program first.
// Linux: argv in the locale's encoding; Windows: the wide command line
// (never the ANSI argv, which loses what the code page cannot say).
QStringList ProgramArguments(int argc, char *argv[]);
