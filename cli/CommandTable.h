#pragma once
// Every command of korvane-cli in one table, and what is made from it: the
// top help, each command's help, the whole help for the manual page, and
// the dispatch of a command line to its handler.
#include "cli/CliCommand.h"

#include <QStringList>

class CliSession;

class CommandTable {
public:
    // show, set, export, import, diff, history, restore, help: the order the
    // help lists them.
    static const QList<CliCommand> &All();
    // nullptr for a name that is no command.
    static const CliCommand *Named(const QString &name);

    // One command line, the program's name first; the exit code.
    static int Run(CliSession &session, const QStringList &arguments);

    static QString TopHelp(int width);
    static QString CommandHelp(const CliCommand &command, int width);
};
