#pragma once
// One command of korvane-cli as the command table holds it: its name, what
// it does, its arguments and options, one example and its handler. The top
// help, each command's help, the manual page and the dispatch all read it.
// A command is written with designated initializers ({.name = …, .summary =
// …}), so that no two fields of one type can change places unnoticed.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class CliSession;

struct CliCommand {
    // parser: the options; arguments: the rest, as they were given.
    using Handler = std::function<int(CliSession &session, const QCommandLineParser &parser,
                                      const QStringList &arguments)>;

    QString name;
    QString syntax;      // what follows "korvane-cli NAME": "FILE [VERSION]"
    QString summary;     // one line for the list of commands
    QString description; // the rest, for the command's own help
    QString example;     // what follows "korvane-cli" in a command line that runs as written
    QList<QCommandLineOption> options;
    QList<std::pair<QString, QString>> arguments; // name, what it is
    int minimum = 0;
    int maximum = 0; // -1: no limit
    // The command's help also lists the fields and their ranges.
    bool listsFields = false;
    Handler handler;

    // The options several commands share, made at each call so that their
    // help is in the language of the translator installed by then. The
    // handlers read them through these, never by their names as text.
    static QCommandLineOption Json();
    static QCommandLineOption NoBackUp();
    static QCommandLineOption Force();
    static QCommandLineOption Quiet();
    static QCommandLineOption DryRun();
    // Every command's own.
    static QCommandLineOption Help();
    static QCommandLineOption Version();
};
