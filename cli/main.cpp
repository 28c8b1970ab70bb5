// korvane-cli: the save files from a terminal and from scripts, with the
// editors' checks and the same guarded write. Qt Core only, no display.
#include "cli/Commands.h"
#include "platform/ConsoleOutput.h"
#include "platform/TerminalWidth.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The tool's own texts, and Qt's (the command-line parser's errors), in
    // the language of the locale; English where there is no translation.
    QTranslator own;
    QTranslator qt;
    const QLocale locale = QLocale::system();
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
        if (own.load(locale, Commands::Program(), QStringLiteral("_"), QStringLiteral(":/i18n")))
            QCoreApplication::installTranslator(&own);
        if (qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt);
    }

    // By handle, not through the C library's buffers: a failed write to
    // standard output (a full disk, a closed pipe) shows at once. A Windows
    // console is given characters, never bytes in its code page.
    ConsoleOutput out(1);
    ConsoleOutput err(2);
    QFile in;
    in.open(0, QIODevice::ReadOnly);
    Commands::Streams streams;
    streams.out = &out;
    streams.err = &err;
    streams.in = &in;
    streams.japanese = locale.language() == QLocale::Japanese;
    // The help is wrapped to the terminal; COLUMNS, where a shell exports
    // it, says the same for output that goes elsewhere.
    bool given = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &given);
    const int terminal = TerminalWidth(1);
    streams.width = terminal > 0 ? terminal : given && columns > 0 ? columns : 80;
    return Commands::Run(QCoreApplication::arguments(), streams);
}
