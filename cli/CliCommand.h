#pragma once
// One command of korvane-cli as the command table holds it: its name, what
// it does, its arguments and options, one example and its handler. The top
// help, each command's help, the manual page and the dispatch all read it.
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
    QString example;     // one command line that runs as written
    QList<QCommandLineOption> options;
    QList<std::pair<QString, QString>> arguments; // name, what it is
    int minimum = 0;
    int maximum = 0; // -1: no limit
    Handler handler;

    // The options several commands share.
    static QCommandLineOption Json();
    static QCommandLineOption NoBackUp();
    static QCommandLineOption Force();
    static QCommandLineOption Quiet();
    static QCommandLineOption DryRun();
    // Every command's own.
    static QCommandLineOption Help();
    static QCommandLineOption Version();
};
