// The table of korvane-cli's commands, their help and their dispatch.
#include "cli/CommandTable.h"

#include "cli/CliSession.h"
#include "cli/CliText.h"
#include "cli/Completion.h"
#include "cli/ReadCommands.h"
#include "cli/SlotNames.h"
#include "cli/TextTable.h"
#include "cli/WriteCommands.h"

#include <algorithm>
#include <optional>

namespace {

// Turns a command line into a call of one command's handler, and makes the help from the same
// table. Run parses only what stands before the command's name, finds the command and hands the
// rest to RunCommand, which parses it again with that command's own options. Both mark values such
// as "-1" before parsing and unmark them afterwards. The table is built once, at the first call of
// All, so the translator has to be installed before that. Exit codes come back as return values;
// nothing here ends the process.
const QString kProgram = Commands::Program();
// An argument that begins with this is one the parser must take as a value
// ("-1" as a slot, not the option "1"); it is taken off again afterwards.
const QString kValueMark = QStringLiteral("\uE000");

// Declared ahead because the table entry below holds it as its handler, while its body reads the
// finished table.
int ShowHelp(CliSession &session, const QCommandLineParser &, const QStringList &arguments);

// Help is a command like the others, so it goes through the same argument count check: "help set
// diff" gives 2 arguments against a maximum of 1 and ends as a usage error.
CliCommand HelpCommand()
{
    return {.name = QStringLiteral("help"),
            .syntax = QStringLiteral("[COMMAND]"),
            .summary = CliText::tr("Shows the help of %1 or of one command.").arg(kProgram),
            .description = CliText::tr("Shows the help of %1, or of the command named.").arg(kProgram),
            .example = QStringLiteral("help set"),
            .options = {},
            .arguments = {{QStringLiteral("COMMAND"), CliText::tr("One of the commands above.")}},
            .minimum = 0,
            .maximum = 1,
            .handler = ShowHelp};
}

// The commands in the order the help lists them.
QList<CliCommand> BuildTable()
{
    // This runs while the static table in All is being made, so nothing called here may call All
    // or Named: entering that initialization again is undefined.
    return {ReadCommands::Show(),     WriteCommands::Set(), ReadCommands::Export(),
            WriteCommands::Import(),  ReadCommands::Diff(), ReadCommands::History(),
            WriteCommands::Restore(), HelpCommand()};
}

// The edits from one name to the other (Levenshtein).
int Distance(const QString &a, const QString &b)
{
    // One row of the usual matrix is enough. Before any character of a is used, row[j] is j, the
    // cost of inserting the first j characters of b.
    QList<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // Keeps the value up and to the left, which the next line would overwrite.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // The cheapest of deleting, inserting, and replacing or keeping a character. From "ab"
            // to "b" the row goes from 0 1 to 1 1 and then to 2 1, so the distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The old value of this cell is the diagonal for the next column.
            diagonal = above;
        }
    }
    return row[b.size()];
}

QString Dashed(const QString &name)
{
    // One letter gets one dash and a longer name two: h becomes -h, help becomes --help.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "Unknown option '--forse'; the closest known one is '--force'."
QString UnknownOption(const QString &name, const QList<QCommandLineOption> &known)
{
    // The list must not be empty, or the message would name no option. Both callers pass lists
    // that hold help and version.
    QString closest;
    int best = std::numeric_limits<int>::max();
    for (const QCommandLineOption &option : known) {
        for (const QString &candidate : option.names()) {
            // Against a long name a single letter is no useful hint, so "--forse" is never
            // answered with "-h". For a one-letter name the letters do compete.
            if (candidate.size() == 1 && name.size() > 1)
                continue;
            const int distance = Distance(name, candidate);
            // On a tie the earlier option wins. For "-x" before a command, h and v are both 1 edit
            // away, and -h is offered.
            if (distance < best) {
                best = distance;
                closest = candidate;
            }
        }
    }
    return CliText::tr("Unknown option '%1'; the closest known one is '%2'.")
        .arg(Dashed(name), Dashed(closest));
}

// QCommandLineParser would read "-1" as an option named 1. With the mark in front the word no
// longer starts with a dash, so it is taken as a positional argument.
QStringList MarkValues(const QStringList &arguments)
{
    QStringList marked;
    for (const QString &argument : arguments) {
        // Marks "-5" and "-$1F", but leaves "-h", "--json" and a lone "-" as they are; the size
        // test also keeps at(1) within the word.
        const bool negative = argument.size() > 1 && argument.startsWith(u'-')
                              && (argument.at(1).isDigit() || argument.at(1) == u'$');
        marked << (negative ? kValueMark + argument : argument);
    }
    return marked;
}

// Takes its own copy of the list, so the parser's arguments stay untouched. Words without the mark
// pass through unchanged.
QStringList Unmarked(QStringList arguments)
{
    for (QString &argument : arguments) {
        if (argument.startsWith(kValueMark))
            argument.remove(0, kValueMark.size());
    }
    return arguments;
}

QString FieldsText(int width)
{
    QList<std::pair<QString, QString>> rows;
    for (const SlotNames::Table &table : SlotNames::Tables()) {
        QStringList fields;
        // Names and ranges come from the layout tables, so a field added there shows up in the
        // help without a change here.
        for (const SaveLayout::Field &field : table.table->fields)
            fields << CliText::tr("%1 (0 to %2)").arg(field.name).arg(field.entryMaximum);
        rows.append({table.name, fields.join(QStringLiteral(", "))});
    }
    // The last slot is one less than the count, because slots are numbered from 0.
    return CliText::tr("Fields:") + u'\n' + DefinitionList(rows, width)
           + Wrapped(CliText::tr("SLOT: 0 (the protagonist) to %1. A VALUE is an integer as the "
                                 "editors take it: 12, +12, $1F, 0x1F.")
                         .arg(SaveLayout::kSlotCount - 1),
                     width)
           + u'\n';
}

QString ExitText(int width)
{
    // These texts repeat the meaning of the constants in Commands::Exit and have to be changed
    // together with them.
    return CliText::tr("Exit status:") + u'\n'
           + DefinitionList(
               {{QStringLiteral("0"), CliText::tr("done; for diff: the files do not differ")},
                {QStringLiteral("1"), CliText::tr("diff: the files differ")},
                {QStringLiteral("2"),
                 CliText::tr("bad usage, a value out of range, bad or oversized JSON: nothing written")},
                {QStringLiteral("3"),
                 CliText::tr("a file could not be read or written, or a write was refused (changed "
                             "on disk, no .BAK or version could be kept, not a save without "
                             "--force): nothing written")}},
               width);
}

QString OptionsText(const QList<QCommandLineOption> &options, int width)
{
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names())
            names << Dashed(name);
        // All names of an option share one row, as in "-h, --help".
        rows.append({names.join(QStringLiteral(", ")), option.description()});
    }
    return CliText::tr("Options:") + u'\n' + DefinitionList(rows, width);
}

QString ExampleLine(const CliCommand &command)
{
    return kProgram + u' ' + command.example;
}

// The options korvane-cli takes before a command and every command takes.
QList<QCommandLineOption> HelpAndVersion()
{
    return {CliCommand::Help(), CliCommand::Version()};
}

// Answers --help and --version, with the top help or the help of command
// when one is given; nothing when neither was asked for.
std::optional<int> AnswerHelpOrVersion(CliSession &session, const QCommandLineParser &parser,
                                       const CliCommand *command)
{
    // Help is tested first, so with both options given the help is printed and not the version.
    if (parser.isSet(CliCommand::Help())) {
        // Without a command the question came before any command's name, and the top help answers
        // it.
        const int width = session.Streams().width;
        session.Out(command ? CommandTable::CommandHelp(*command, width) : CommandTable::TopHelp(width));
        return Commands::Exit::kDone;
    }
    if (parser.isSet(CliCommand::Version())) {
        session.Out(Commands::VersionLine() + u'\n');
        return Commands::Exit::kDone;
    }
    return std::nullopt;
}

QList<QCommandLineOption> OptionsOf(const CliCommand &command)
{
    // The command's own options come first, so UnknownOption prefers them over help and version
    // when the distance is the same.
    return command.options + HelpAndVersion();
}

int ShowHelp(CliSession &session, const QCommandLineParser &, const QStringList &arguments)
{
    const int width = session.Streams().width;
    if (arguments.isEmpty()) {
        session.Out(CommandTable::TopHelp(width));
        return Commands::Exit::kDone;
    }
    const QString name = arguments.first();
    const CliCommand *command = CommandTable::Named(name);
    // The pointer in this message goes to the top help, since there is no command whose help could
    // be named.
    if (command == nullptr)
        return session.UsageError(CliText::tr("Unknown command '%1'.").arg(name));
    session.Out(CommandTable::CommandHelp(*command, width));
    return Commands::Exit::kDone;
}

// One command for the manual page: its usage as a heading (help2man makes a
// subsection of a line that ends in a colon), then its description, its
// arguments and options, and its example, all indented.
QString ManualSection(const CliCommand &command)
{
    // The width is fixed and not the session's, so the page comes out the same on any terminal.
    const int width = 80;
    QString text = QStringLiteral("%1 %2 [options] %3:\n").arg(kProgram, command.name, command.syntax);
    text += QStringLiteral("  ") + Wrapped(command.description, width, 2, 2) + QStringLiteral("\n\n");
    QList<std::pair<QString, QString>> rows = command.arguments;
    // Only the first name is used, and always with two dashes, so a command's own options must
    // name their long form first. Help and version are left out here because the top help already
    // lists them.
    for (const QCommandLineOption &option : command.options)
        rows.append({QStringLiteral("--") + option.names().first(), option.description()});
    if (!rows.isEmpty())
        text += DefinitionList(rows, width) + u'\n';
    return text + QStringLiteral("  ") + CliText::tr("Example: %1").arg(ExampleLine(command)) + u'\n';
}

// Every command's part after the top help, for the manual page.
QString WholeHelp()
{
    // Uses the same width as ManualSection, so both parts of the page are wrapped alike.
    QString text = CommandTable::TopHelp(80);
    for (const CliCommand &command : CommandTable::All())
        text += u'\n' + ManualSection(command);
    return text;
}

int RunCommand(CliSession &session, const CliCommand &command, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QList<QCommandLineOption> options = OptionsOf(command);
    for (const QCommandLineOption &option : options)
        parser.addOption(option);
    // The parser skips the first word as the program's name, so the program and the command stand
    // there in its place. Without that word the first real argument would be lost.
    if (!parser.parse(QStringList{kProgram + u' ' + command.name} + MarkValues(arguments))) {
        // An unknown option gets a suggestion; other errors, such as a value given to a plain
        // switch, have only the parser's own text.
        const QStringList unknown = parser.unknownOptionNames();
        return session.UsageError(unknown.isEmpty() ? parser.errorText()
                                                    : UnknownOption(unknown.first(), options),
                                  command.name);
    }
    // Answered before the arguments are counted, so "set --help" works without a file.
    if (const std::optional<int> answered = AnswerHelpOrVersion(session, parser, &command))
        return *answered;
    const QStringList given = Unmarked(parser.positionalArguments());
    const qsizetype count = given.size();
    // A maximum of -1 fails the middle test and so sets no upper limit, while the minimum still
    // holds.
    if (count < command.minimum || (command.maximum >= 0 && count > command.maximum))
        return session.UsageError(CliText::tr("Usage: %1")
                                      .arg(kProgram + u' ' + command.name + u' ' + command.syntax),
                                  command.name);
    // The arguments go on unmarked, so the handler sees "-1" as it was typed. It asks the parser
    // for its options.
    return command.handler(session, parser, given);
}

} // namespace

const QList<CliCommand> &CommandTable::All()
{
    // Made once and never changed afterwards, so the pointers that Named returns stay valid until
    // the program ends. The texts keep the language they were built in.
    static const QList<CliCommand> table = BuildTable();
    return table;
}

const CliCommand *CommandTable::Named(const QString &name)
{
    for (const CliCommand &command : All()) {
        // The whole name has to match, in the same case; no short forms are accepted.
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString CommandTable::TopHelp(int width)
{
    QString text =
        Wrapped(CliText::tr("Usage: %1 COMMAND [options] [arguments]").arg(kProgram), width, 4) + u'\n';
    text += Wrapped(CliText::tr("Reads and changes the save files of KORVANE ~since 2047~ with the "
                                "checks of the editor's windows: the same field ranges, the same .BAK "
                                "and history before every write."),
                    width)
            + QStringLiteral("\n\n");
    QList<std::pair<QString, QString>> commands;
    for (const CliCommand &command : All())
        commands.append({command.name, command.summary});
    // Name and summary come from the same entries the dispatch uses, so the list cannot name a
    // command that Run does not know.
    text += CliText::tr("Commands:") + u'\n' + DefinitionList(commands, width) + u'\n';
    text += FieldsText(width) + u'\n' + ExitText(width) + u'\n';
    text += OptionsText(HelpAndVersion(), width) + u'\n';
    text += Wrapped(CliText::tr("'%1 help COMMAND' or '%1 COMMAND --help' tells more about one "
                                "command.")
                        .arg(kProgram),
                    width)
            + u'\n';
    return text;
}

QString CommandTable::CommandHelp(const CliCommand &command, int width)
{
    QString text = Wrapped(CliText::tr("Usage: %1")
                               .arg(kProgram + u' ' + command.name + QStringLiteral(" [options] ")
                                    + command.syntax),
                           width, 4)
                   + u'\n';
    text += Wrapped(command.description, width) + QStringLiteral("\n\n");
    if (!command.arguments.isEmpty())
        text += CliText::tr("Arguments:") + u'\n' + DefinitionList(command.arguments, width) + u'\n';
    // Lists help and version too, since RunCommand accepts them after every command.
    text += OptionsText(OptionsOf(command), width) + u'\n';
    if (command.listsFields)
        text += FieldsText(width) + u'\n';
    text += CliText::tr("Example:") + u'\n' + QStringLiteral("  ") + ExampleLine(command) + u'\n';
    return text;
}

int CommandTable::Run(CliSession &session, const QStringList &arguments)
{
    QCommandLineParser parser;
    // Parsing of options stops at the command's name. Otherwise "show --json" would fail here,
    // because this parser does not know --json.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QList<QCommandLineOption> options = HelpAndVersion();
    for (const QCommandLineOption &option : options)
        parser.addOption(option);
    // The whole help, every command's too, for the manual page.
    QCommandLineOption helpAll(QStringLiteral("help-all"));
    // Neither this option nor the next is in the options list above, so no help shows them and no
    // suggestion for a mistyped option names them.
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(helpAll);
    // The candidates for the next word after those given, for the bash
    // completion: korvane-cli --complete -- WORD...
    QCommandLineOption complete(QStringLiteral("complete"));
    complete.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(complete);
    // The marks are needed here as well: a leading "-1" is then reported as an unknown command and
    // not as an unknown option.
    if (!parser.parse(MarkValues(arguments))) {
        const QStringList unknown = parser.unknownOptionNames();
        return session.UsageError(unknown.isEmpty() ? parser.errorText()
                                                    : UnknownOption(unknown.first(), options));
    }
    // Tested before help and version, so that a completion request is answered with candidates
    // alone. The words to complete stand after "--" and reach this as positional arguments, even
    // when they look like options.
    if (parser.isSet(complete)) {
        const QStringList candidates = Completion::Candidates(Unmarked(parser.positionalArguments()));
        // With no candidates nothing is printed, not even an empty line, which could be read as
        // one empty candidate.
        session.Out(candidates.isEmpty() ? QString() : candidates.join(u'\n') + u'\n');
        return Commands::Exit::kDone;
    }
    if (parser.isSet(helpAll)) {
        session.Out(WholeHelp());
        return Commands::Exit::kDone;
    }
    if (const std::optional<int> answered = AnswerHelpOrVersion(session, parser, nullptr))
        return *answered;
    const QStringList positional = Unmarked(parser.positionalArguments());
    if (positional.isEmpty())
        return session.UsageError(CliText::tr("A command is missing."));
    const CliCommand *command = Named(positional.first());
    if (command == nullptr)
        return session.UsageError(CliText::tr("Unknown command '%1'.").arg(positional.first()));
    // The command's name is taken off, and RunCommand marks the remaining words anew for its own
    // parser.
    return RunCommand(session, *command, positional.mid(1));
}
