// korvane-cli: the save files from a terminal and from scripts, with the
// editors' checks and the same guarded write. Qt Core only, no display.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The tool's own texts, and Qt's (the command-line parser's errors), in
    // the language of the locale; English where there is no translation.
    QTranslator own;
    QTranslator qt;
    const QLocale locale = QLocale::system();
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
        if (own.load(locale, QStringLiteral("korvane-cli"), QStringLiteral("_"),
                     QStringLiteral(":/i18n")))
            QCoreApplication::installTranslator(&own);
        if (qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt);
    }

    QFile out;
    QFile err;
    QFile in;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    in.open(stdin, QIODevice::ReadOnly);
    CliStreams streams;
    streams.out = &out;
    streams.err = &err;
    streams.in = &in;
    return RunCli(QCoreApplication::arguments(), streams);
}
