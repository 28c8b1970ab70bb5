#pragma once
// The editors' help finds the help file korvane.HLP beside the program,
// keeps its copy compiled into the program, and fills in the live facts its
// topics name.
#include <QMap>
#include <QString>

// Returns the help file beside the program: its drive, directory and name with ".HLP".
QString HelpFileFor(const QString &programPath);

// Returns the help file the program reads: the one beside it, else the one
// an install under a prefix keeps in <prefix>/share/korvane/. It returns the
// one beside it when neither is there, so that the window names the file it
// looked for.
QString InstalledHelpFileFor(const QString &programPath);

// Returns the copy of korvane.HLP compiled into the program.
QString BuiltInHelpFile();

// Returns the facts the help file's topics name, as they are now: the fields
// and ranges of both editors, the history folder, the earlier versions' key.
QMap<QString, QString> HelpFacts();

// Returns the guide of the built-in copy with its facts filled in, in plain text.
QString HelpGuideText();

// Hands the help file, the built-in copy and the facts to the help layer;
// start-up calls it once.
void InstallEditorHelp();
