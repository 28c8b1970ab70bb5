// The candidates for the next word, for the bash completion.
#include "cli/Completion.h"

#include "cli/CommandTable.h"
#include "cli/SlotNames.h"
#include "save/SaveHistory.h"

namespace Completion {

namespace {

// Lists what may come next on a command line, read from the same command table that runs it. The
// words already given select the command, and their count selects the argument that is due; its
// name in the table decides the kind of candidates. Where a file belongs, this marker goes in the
// list and no file names are looked up.
const QString kFile = QStringLiteral("@file");

// What stands at the argument position of a command: its syntax's name
// there ("FILE", "TABLE", "SLOT", "FIELD=VALUE", ...).
QString ArgumentAt(const CliCommand &command, qsizetype position)
{
    if (command.arguments.isEmpty())
        return QString();
    // Past the end the last argument repeats: with 4 described, position 6 gives index 3.
    return command.arguments.at(std::min(position, command.arguments.size() - 1)).first;
}

} // namespace

QStringList Candidates(const QStringList &words)
{
    QStringList candidates;
    if (words.isEmpty()) {
        for (const CliCommand &command : CommandTable::All())
            candidates << command.name;
        return candidates << QStringLiteral("--help") << QStringLiteral("--version");
    }
    const CliCommand *command = CommandTable::Named(words.first());
    if (command == nullptr)
        return candidates;
    QStringList given;
    for (const QString &word : words.mid(1)) {
        // Options do not count as arguments, so "--json" before a file does not shift the
        // positions.
        if (!word.startsWith(QStringLiteral("--")))
            given << word;
    }
    for (const QCommandLineOption &option : command->options)
        candidates << QStringLiteral("--") + option.names().first();
    candidates << QStringLiteral("--help");
    // Once the maximum is reached only options are left to offer.
    if (command->maximum >= 0 && given.size() >= command->maximum)
        return candidates;
    const QString argument = ArgumentAt(*command, given.size());
    if (argument == u"COMMAND") {
        for (const CliCommand &other : CommandTable::All())
            candidates << other.name;
    } else if (argument == u"TABLE") {
        for (const SlotNames::Table &table : SlotNames::Tables())
            candidates << table.name;
    } else if (argument == u"SLOT") {
        for (int slot = 0; slot < SaveLayout::kSlotCount; ++slot)
            candidates << QString::number(slot);
    } else if (argument == u"FIELD=VALUE") {
        // The table is the second argument; value(1) gives an empty name when it is absent.
        if (const SlotNames::Table *table = SlotNames::Named(given.value(1))) {
            for (const QString &name : table->FieldNames())
                candidates << name + u'=';
        }
    } else if (argument == u"VERSION") {
        for (const SaveVersion &version : SaveHistory(given.first()).Versions())
            candidates << version.name;
    } else if (argument == u"JSON-FILE") {
        candidates << QStringLiteral("-") << kFile;
    } else if (!argument.isEmpty()) {
        candidates << kFile;
    }
    return candidates;
}

} // namespace Completion
