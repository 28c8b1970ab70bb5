#pragma once
// The start-up of the program once the application object exists.
#include <QString>

// The file a start names (korvane FILE, as a file manager's "open with"
// starts it): the first argument, made absolute against the current folder;
// a file: URL stands for its local path. Further arguments are ignored.
// Empty when the start names no file. Reads argv itself, so Qt never sees
// an argument and takes none of its own options from the command line.
QString FileToOpen(int argc, char *argv[]);

// What the start-up sets up before its first window: the application's
// names, fonts, Qt's own texts in Japanese, help, pictures and icon.
void SetUpApplication();

// The program's run after the application object exists: the refusal of a
// second instance, or the selection window as the main window until it
// closes. fileToOpen goes to the first editor the selection window opens.
// Returns the exit code, which is 0 on every path.
int RunKorvane(bool firstInstance, const QString &fileToOpen = QString(),
               const QString &lockProblem = QString());
