#pragma once
// The one translation context of the command-line tool's own texts: English
// in the source, Japanese in translations/korvane-cli_ja.ts.
#include <QCoreApplication>

class CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};
