#pragma once
// The start-up of the program once the application object exists.
#include "app/CommandLine.h"

#include <QString>

#include <optional>

// What the entry does before any window: --help and --version print their
// text and give the exit code (0); a second start with a file hands it to
// the running instance and, taken, ends quietly with 0; without a display
// to open a window on, one line on standard error tells so and the exit
// code is 1. Nothing: go on. Needs no display; runs before the application
// object exists.
std::optional<int> EndsBeforeWindows(const CommandLine &line, bool firstInstance, char *programName);

// Prints the help or the version where the user reads it: into standard
// output when it leads to a file, a pipe or a console, else (Windows) into
// the console of the program that started this one, else, as for a start
// from a shortcut, in a message box. Returns the exit code, 0.
int PrintAndEnd(const QString &text, char *programName);

// What the start-up sets up before its first window: the application's
// names, fonts, Qt's own texts in Japanese, help, pictures and icon.
void SetUpApplication();

// The program's run after the application object exists: the refusal of a
// second instance, or the selection window as the main window until it
// closes or the program is told to end (a signal, the session's end).
// line.file goes to the first editor the selection window opens; a refused
// argument is told first. Files later starts hand over reach the running
// windows. Returns the exit code, which is 0 on every path.
// lockProblem, when there is one, is told first (see InstanceGuard::Problem).
int RunKorvane(bool firstInstance, const CommandLine &line = CommandLine(),
               const QString &lockProblem = QString());
