#pragma once
// The editors' help: the help file beside the program and the short guide
// the program's own help window shows when that file cannot be opened.
#include <QString>

// The help file beside the program: its drive, directory and name with ".HLP".
QString HelpFileFor(const QString &programPath);

// The guide, in plain text, with the fields and ranges of both editors.
QString HelpGuideText();

// Hands both to the help layer; done once at start-up.
void InstallEditorHelp();
