// The options the commands share.
#include "cli/CliCommand.h"

#include "cli/CliText.h"
#include "cli/Commands.h"

// Makes the options that several commands share, as plain switches that take no value. Each
// function builds a new QCommandLineOption at the call, with its help text translated at that
// moment. The parser finds an option by its name and not by the object, so a handler can call the
// same function again to ask whether the option was set.
QCommandLineOption CliCommand::Json()
{
    return QCommandLineOption(QStringLiteral("json"),
                              CliText::tr("Prints one JSON document instead of a table."));
}

QCommandLineOption CliCommand::NoBackUp()
{
    return QCommandLineOption(
        QStringLiteral("no-backup"),
        CliText::tr("Writes even when the .BAK or the copy in the history cannot be made."));
}

QCommandLineOption CliCommand::Force()
{
    return QCommandLineOption(
        QStringLiteral("force"),
        CliText::tr("Writes a file that is not a regular file or is too short to be a save, and "
                    "restores a version marked damaged."));
}

QCommandLineOption CliCommand::Quiet()
{
    return QCommandLineOption(QStringLiteral("quiet"),
                              CliText::tr("Prints no line about what was written."));
}

QCommandLineOption CliCommand::DryRun()
{
    return QCommandLineOption(QStringLiteral("dry-run"),
                              CliText::tr("Prints what would change and writes nothing."));
}

QCommandLineOption CliCommand::Help()
{
    // The short name stands first, so code that takes names().first() gets h here and not help.
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              CliText::tr("Shows this help."));
}

QCommandLineOption CliCommand::Version()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              CliText::tr("Shows the version of %1.").arg(Commands::Program()));
}
