#pragma once
// The editors' help: the help file korvane.HLP beside the program, its copy
// compiled into the program, and the live facts its topics name.
#include <QMap>
#include <QString>

// The help file beside the program: its drive, directory and name with ".HLP".
QString HelpFileFor(const QString &programPath);

// The help file the program reads: the one beside it, else the one an install
// under a prefix keeps in <prefix>/share/korvane/; the one beside it when
// neither is there, so that the window names the file it looked for.
QString InstalledHelpFileFor(const QString &programPath);

// The copy of korvane.HLP compiled into the program.
QString BuiltInHelpFile();

// The facts the help file's topics name, as they are now: the fields and
// ranges of both editors, the history folder, the earlier versions' key.
QMap<QString, QString> HelpFacts();

// The guide of the built-in copy with its facts filled in, in plain text.
QString HelpGuideText();

// Hands the help file, the built-in copy and the facts to the help layer;
// done once at start-up.
void InstallEditorHelp();
