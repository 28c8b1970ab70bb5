// korvane-cli's commands: show, set, export, import, diff, history and restore.
#include "cli/Commands.h"

#include "cli/CliText.h"
#include "cli/SlotJson.h"
#include "cli/SlotNames.h"
#include "cli/TextTable.h"
#include "platform/IntegerConversion.h"
#include "save/BackupCopier.h"
#include "save/SaveComparison.h"
#include "save/SaveGuard.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/SaveLayout.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <optional>

namespace {

const QString kProgram = QStringLiteral("korvane-cli");

QCommandLineOption HelpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              CliText::tr("Shows this help."));
}

QCommandLineOption VersionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              CliText::tr("Shows the version of korvane-cli."));
}

QCommandLineOption JsonOption()
{
    return QCommandLineOption(QStringLiteral("json"),
                              CliText::tr("Prints one JSON document instead of a table."));
}

QCommandLineOption NoBackupOption()
{
    return QCommandLineOption(
        QStringLiteral("no-backup"),
        CliText::tr("Writes even when neither the .BAK nor the copy in the history can be made."));
}

struct Command {
    QString name;
    QString syntax; // after "korvane-cli NAME [options]"
    QString description;
    int minimum = 0;
    int maximum = 0; // -1: no limit
    QList<QCommandLineOption> options;
    QList<std::pair<QString, QString>> positional; // name, description
};

// Every command with its arguments and options, in the order the help lists them.
QList<Command> CommandList()
{
    return {
        Command{
            QStringLiteral("show"),
            QStringLiteral("FILE"),
            CliText::tr("Shows the 32 character slots and the 32 mecha slots of a save and its size."),
            1,
            1,
            {JsonOption()},
            {{QStringLiteral("FILE"), CliText::tr("The save file.")}}},
        Command{
            QStringLiteral("set"),
            QStringLiteral("FILE TABLE SLOT FIELD=VALUE..."),
            CliText::tr(
                "Changes fields of one slot. Every value is checked before anything is written."),
            4,
            -1,
            {NoBackupOption()},
            {{QStringLiteral("FILE"), CliText::tr("The save file.")},
             {QStringLiteral("TABLE"), CliText::tr("The slot table: character or mecha.")},
             {QStringLiteral("SLOT"), CliText::tr("The slot number, 0 (the protagonist) to 31.")},
             {QStringLiteral("FIELD=VALUE"),
              CliText::tr(
                  "level, exp, command (0 to 99); type (0 to 28), durability (0 to 999), mobility (0 to 99).")}}},
        Command{QStringLiteral("export"),
                QStringLiteral("FILE"),
                CliText::tr(
                    "Prints the slot tables of a save as JSON; a field past the file's end is null."),
                1,
                1,
                {},
                {{QStringLiteral("FILE"), CliText::tr("The save file.")}}},
        Command{
            QStringLiteral("import"),
            QStringLiteral("FILE JSON-FILE"),
            CliText::tr(
                "Writes the fields of a JSON document in the shape export prints that differ from the "
                "file's; null writes nothing. Only those fields are checked against the ranges, all of "
                "them before anything is written."),
            2,
            2,
            {NoBackupOption()},
            {{QStringLiteral("FILE"), CliText::tr("The save file.")},
             {QStringLiteral("JSON-FILE"), CliText::tr("The JSON document, or - for standard input.")}}},
        Command{
            QStringLiteral("diff"),
            QStringLiteral("A B"),
            CliText::tr("Shows the fields in which two saves differ, slot by slot, and how many other "
                        "bytes differ. Exit status 0: no difference, 1: they differ."),
            2,
            2,
            {JsonOption()},
            {{QStringLiteral("A"), CliText::tr("One save file, a .BAK for example.")},
             {QStringLiteral("B"), CliText::tr("The other save file.")}}},
        Command{
            QStringLiteral("history"),
            QStringLiteral("FILE"),
            CliText::tr("Lists the kept earlier versions of a save, oldest first: time, size and what "
                        "differs from the file now."),
            1,
            1,
            {JsonOption()},
            {{QStringLiteral("FILE"), CliText::tr("The save file.")}}},
        Command{QStringLiteral("restore"),
                QStringLiteral("FILE [VERSION]"),
                CliText::tr("Puts a kept version of a save back, through the same write as every other: "
                            "the version it replaces is kept too."),
                1,
                2,
                {NoBackupOption()},
                {{QStringLiteral("FILE"), CliText::tr("The save file.")},
                 {QStringLiteral("VERSION"),
                  CliText::tr("A version as history lists it; the newest by default.")}}},
    };
}

Command CommandNamed(const QString &name)
{
    for (const Command &command : CommandList()) {
        if (command.name == name)
            return command;
    }
    return Command();
}

QString RangeText(const SaveLayout::Field &field)
{
    return CliText::tr("%1 to %2").arg(0).arg(field.entryMaximum);
}

// "-" for a field past the end of the file.
QString Cell(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

QString SlotsText(const QByteArray &image)
{
    const QStringList &tabs = SaveLayout::TabCaptions();
    QString text;
    const CliTable &characters = CliTables().at(0);
    const CliTable &mecha = CliTables().at(1);

    text += u'\n' + CliText::tr("Characters") + u'\n';
    TextTable people({true, false, true, true, true});
    people.AddRow({CliText::tr("slot"), CliText::tr("tab"), CliText::tr("level"), CliText::tr("exp"),
                   CliText::tr("command")});
    for (int slot = 0; slot < SaveLayout::SlotCount; ++slot) {
        QStringList row{QString::number(slot), tabs.at(slot)};
        for (const SaveLayout::Field &field : characters.table->fields)
            row << Cell(SaveLayout::ReadField(image, *characters.table, slot, field).WholeValue());
        people.AddRow(row);
    }
    text += people.Render();

    text += u'\n' + CliText::tr("Mecha") + u'\n';
    TextTable machines({true, false, true, false, true, true});
    machines.AddRow({CliText::tr("slot"), CliText::tr("tab"), CliText::tr("type"), CliText::tr("entry"),
                     CliText::tr("durability"), CliText::tr("mobility")});
    for (int slot = 0; slot < SaveLayout::SlotCount; ++slot) {
        QStringList row{QString::number(slot), tabs.at(slot)};
        for (const SaveLayout::Field &field : mecha.table->fields) {
            const std::optional<int> value =
                SaveLayout::ReadField(image, *mecha.table, slot, field).WholeValue();
            row << Cell(value);
            if (field.kind == SaveLayout::FieldKind::TypeList) {
                const QStringList &names = SaveLayout::MechaTypeNames();
                row << (value ? (*value < names.size() ? names.at(*value) : QString())
                              : QStringLiteral("-"));
            }
        }
        machines.AddRow(row);
    }
    text += machines.Render();
    return text;
}

int EndOfAllFields()
{
    int end = 0;
    for (const CliTable &table : CliTables())
        end = std::max(end, table.table->EndOfLastField());
    return end;
}

// "character 0-31: level; mecha 4: durability, mobility; other bytes: 12":
// neighbouring slots that differ in the same fields share one range.
QString DifferenceSummary(const SaveLayout::SaveDifferences &differences)
{
    if (differences.Empty())
        return CliText::tr("nothing");
    struct Group {
        const CliTable *table;
        int first;
        int last;
        QStringList fields;
    };
    QList<Group> bySlot;
    for (const SaveLayout::FieldDifference &difference : differences.fields) {
        const CliTable &named = CliTableOf(*difference.table);
        const QString field = CliFieldName(named, *difference.field);
        if (!bySlot.isEmpty() && bySlot.last().table == &named && bySlot.last().last == difference.slot)
            bySlot.last().fields << field;
        else
            bySlot.append({&named, difference.slot, difference.slot, {field}});
    }
    QList<Group> groups;
    for (const Group &slot : std::as_const(bySlot)) {
        if (!groups.isEmpty() && groups.last().table == slot.table
            && groups.last().last + 1 == slot.first && groups.last().fields == slot.fields)
            groups.last().last = slot.last;
        else
            groups.append(slot);
    }
    QStringList parts;
    for (const Group &group : std::as_const(groups)) {
        const QString numbers = group.first == group.last
                                    ? QString::number(group.first)
                                    : QStringLiteral("%1-%2").arg(group.first).arg(group.last);
        parts << QStringLiteral("%1 %2: %3")
                     .arg(group.table->name, numbers, group.fields.join(QStringLiteral(", ")));
    }
    if (differences.otherBytes > 0)
        parts << CliText::tr("other bytes: %1").arg(differences.otherBytes);
    return parts.join(QStringLiteral("; "));
}

// One run of the tool: the streams it speaks to and the commands.
class Session {
public:
    explicit Session(const CliStreams &streams) : streams_(streams) {}

    int Run(const QStringList &arguments);

private:
    enum class Parsed { Run, Answered, Failed };

    int show(const Command &command, const QCommandLineParser &parser);
    int set(const Command &command, const QCommandLineParser &parser);
    int exportSlots(const Command &command, const QCommandLineParser &parser);
    int import(const Command &command, const QCommandLineParser &parser);
    int diff(const Command &command, const QCommandLineParser &parser);
    int history(const Command &command, const QCommandLineParser &parser);
    int restore(const Command &command, const QCommandLineParser &parser);

    using Handler = int (Session::*)(const Command &, const QCommandLineParser &);
    int runCommand(const QString &name, const QStringList &arguments, Handler handler);
    Parsed parse(const Command &command, const QStringList &arguments, QCommandLineParser &parser);
    static void addArguments(const Command &command, QCommandLineParser &parser);
    static QString commandSection(const Command &command);
    QString commandHelp(const Command &command, QCommandLineParser &parser) const;
    QString topHelp(QCommandLineParser &parser) const;
    int usageError(const QString &message, const QString &command = QString());

    bool load(SaveImage &image, const QString &path);
    int write(SaveImage &image, SaveGuard &guard, bool noBackup);
    int writeChanged(SaveImage &image, SaveGuard &guard, qint32 sizeBefore,
                     const QCommandLineParser &parser);
    int refuse(const QStringList &problems);

    void out(const QString &text) { streams_.out->write(text.toUtf8()); }
    void outJson(const QJsonObject &object)
    {
        streams_.out->write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    void err(const QString &line) { streams_.err->write((line + u'\n').toUtf8()); }

    const CliStreams &streams_;
};

int Session::Run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = HelpOption();
    const QCommandLineOption version = VersionOption();
    // The whole help, every command's too, for the manual page.
    QCommandLineOption helpAll(QStringLiteral("help-all"));
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(helpAll);
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        out(topHelp(parser));
        return CliExit::Done;
    }
    if (parser.isSet(helpAll)) {
        QString text = topHelp(parser);
        text += QStringLiteral("\n*Commands*\n");
        for (const Command &command : CommandList())
            text += u'\n' + commandSection(command);
        out(text);
        return CliExit::Done;
    }
    if (parser.isSet(version)) {
        out(CliVersionLine() + u'\n');
        return CliExit::Done;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(CliText::tr("A command is missing."));
    const QString command = positional.first();
    const QStringList rest = positional.mid(1);
    const std::pair<QString, Handler> handlers[] = {
        {QStringLiteral("show"), &Session::show},
        {QStringLiteral("set"), &Session::set},
        {QStringLiteral("export"), &Session::exportSlots},
        {QStringLiteral("import"), &Session::import},
        {QStringLiteral("diff"), &Session::diff},
        {QStringLiteral("history"), &Session::history},
        {QStringLiteral("restore"), &Session::restore},
    };
    for (const auto &[name, handler] : handlers) {
        if (command == name)
            return runCommand(name, rest, handler);
    }
    return usageError(CliText::tr("Unknown command '%1'.").arg(command));
}

int Session::usageError(const QString &message, const QString &command)
{
    err(message);
    if (command.isEmpty())
        err(CliText::tr("See '%1 --help'.").arg(kProgram));
    else
        err(CliText::tr("See '%1 %2 --help'.").arg(kProgram, command));
    return CliExit::Usage;
}

QString Session::topHelp(QCommandLineParser &parser) const
{
    QString text = CliText::tr("Usage: %1 COMMAND [options] [arguments]").arg(kProgram) + u'\n';
    text += CliText::tr("Reads and changes the save files of KORVANE ~since 2047~ with the checks of\n"
                        "the editor's windows: the same field ranges, the same .BAK and history before\n"
                        "every write.")
            + QStringLiteral("\n\n");
    text += CliText::tr("Commands:") + u'\n';
    const QList<std::pair<QString, QString>> commands{
        {QStringLiteral("show FILE [--json]"),
         CliText::tr("Shows both slot tables and the file's size.")},
        {QStringLiteral("set FILE character|mecha SLOT FIELD=VALUE..."),
         CliText::tr("Changes fields of one slot.")},
        {QStringLiteral("export FILE"), CliText::tr("Prints the slot tables as JSON.")},
        {QStringLiteral("import FILE JSON-FILE|-"),
         CliText::tr("Writes the fields of a JSON document that differ from the file's.")},
        {QStringLiteral("diff A B [--json]"),
         CliText::tr("Shows the fields in which two saves differ.")},
        {QStringLiteral("history FILE [--json]"), CliText::tr("Lists the kept earlier versions.")},
        {QStringLiteral("restore FILE [VERSION]"),
         CliText::tr("Puts a kept version back (the newest by default).")},
    };
    for (const auto &[syntax, description] : commands)
        text += QStringLiteral("  %1\n      %2\n").arg(syntax, description);
    text += u'\n'
            + CliText::tr("Fields: level, exp, command (0 to 99) of a character; type (0 to 28),\n"
                          "durability (0 to 999), mobility (0 to 99) of a mecha. SLOT: 0 (the\n"
                          "protagonist) to 31. A VALUE is an integer as the editors take it: 12, +12,\n"
                          "$1F, 0x1F. set, import and restore take --no-backup; '%1 COMMAND --help'\n"
                          "tells more.")
                  .arg(kProgram)
            + u'\n';
    text += u'\n' + CliText::tr("Exit status:") + u'\n';
    text += CliText::tr("  0  done (diff: no difference)") + u'\n';
    text += CliText::tr("  1  bad usage or a value out of range, nothing written (diff: they differ)")
            + u'\n';
    text += CliText::tr("  2  a file could not be read or written, or changed meanwhile; old file whole")
            + u'\n';
    // The options as the parser lists them, after its own usage line.
    const QString listed = parser.helpText();
    text += listed.mid(listed.indexOf(u'\n') + 1);
    return text;
}

QString Session::commandHelp(const Command &command, QCommandLineParser &parser) const
{
    QString text =
        CliText::tr("Usage: %1")
            .arg(kProgram + u' ' + command.name + QStringLiteral(" [options] ") + command.syntax)
        + u'\n' + command.description + u'\n';
    const QString listed = parser.helpText();
    text += listed.mid(listed.indexOf(u'\n') + 1);
    return text;
}

// One command for the manual page: its usage as a heading, its description,
// its own options and its arguments.
QString Session::commandSection(const Command &command)
{
    QString text = QStringLiteral("%1 %2 [options] %3:\n").arg(kProgram, command.name, command.syntax);
    text += QStringLiteral("  ") + command.description + QStringLiteral("\n\n");
    TextTable rows({false, false});
    for (const QCommandLineOption &option : command.options)
        rows.AddRow({QStringLiteral("  --") + option.names().first(), option.description()});
    for (const auto &[name, description] : command.positional)
        rows.AddRow({QStringLiteral("  ") + name, description});
    return text + rows.Render();
}

void Session::addArguments(const Command &command, QCommandLineParser &parser)
{
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    for (const QCommandLineOption &option : command.options)
        parser.addOption(option);
    for (const auto &[name, description] : command.positional)
        parser.addPositionalArgument(name, description);
}

Session::Parsed Session::parse(const Command &command, const QStringList &arguments,
                               QCommandLineParser &parser)
{
    addArguments(command, parser);
    const QCommandLineOption help = HelpOption();
    const QCommandLineOption version = VersionOption();
    if (!parser.parse(QStringList{kProgram + u' ' + command.name} + arguments)) {
        usageError(parser.errorText(), command.name);
        return Parsed::Failed;
    }
    if (parser.isSet(help)) {
        out(commandHelp(command, parser));
        return Parsed::Answered;
    }
    if (parser.isSet(version)) {
        out(CliVersionLine() + u'\n');
        return Parsed::Answered;
    }
    const qsizetype count = parser.positionalArguments().size();
    if (count < command.minimum || (command.maximum >= 0 && count > command.maximum)) {
        usageError(CliText::tr("Usage: %1").arg(kProgram + u' ' + command.name + u' ' + command.syntax),
                   command.name);
        return Parsed::Failed;
    }
    return Parsed::Run;
}

// Every command starts alike: its own help, version and argument count.
int Session::runCommand(const QString &name, const QStringList &arguments, Handler handler)
{
    const Command command = CommandNamed(name);
    QCommandLineParser parser;
    const Parsed parsed = parse(command, arguments, parser);
    if (parsed != Parsed::Run)
        return parsed == Parsed::Answered ? CliExit::Done : CliExit::Usage;
    return (this->*handler)(command, parser);
}

bool Session::load(SaveImage &image, const QString &path)
{
    image.SetFileName(path);
    if (image.Load())
        return true;
    err(image.ErrMsg());
    return false;
}

int Session::write(SaveImage &image, SaveGuard &guard, bool noBackup)
{
    if (streams_.beforeWrite)
        streams_.beforeWrite();
    BackupCopier copier;
    bool changed = false;
    bool backupMissing = false;
    SaveGuard::Answers answers;
    answers.overwriteChanged = [&](const QString &) {
        changed = true;
        return false;
    };
    answers.writeWithoutBackup = [&] {
        backupMissing = true;
        return noBackup;
    };
    const SaveGuard::Outcome outcome = guard.Write(image, copier, answers);
    if (!copier.ErrMsg().isEmpty() && !guard.BackedUp())
        err(copier.ErrMsg());
    switch (outcome) {
    case SaveGuard::Outcome::Written: return CliExit::Done;
    case SaveGuard::Outcome::Declined:
        if (changed)
            err(CliText::tr(
                    "%1 was changed or removed by another program since korvane-cli read it: nothing "
                    "was written.")
                    .arg(image.FileName()));
        else if (backupMissing)
            err(CliText::tr(
                "Neither the .BAK nor the copy in the history could be made: nothing was written. "
                "--no-backup writes all the same."));
        return CliExit::File;
    case SaveGuard::Outcome::Failed: break;
    }
    err(image.ErrMsg());
    return CliExit::File;
}

// The write of set and import, after the file was changed in memory.
int Session::writeChanged(SaveImage &image, SaveGuard &guard, qint32 sizeBefore,
                          const QCommandLineParser &parser)
{
    if (image.GetSize() != sizeBefore)
        err(CliText::tr("The file grows from %1 to %2 bytes.").arg(sizeBefore).arg(image.GetSize()));
    return write(image, guard, parser.isSet(QStringLiteral("no-backup")));
}

// Values found wrong before anything was written.
int Session::refuse(const QStringList &problems)
{
    for (const QString &problem : problems)
        err(problem);
    err(CliText::tr("Nothing was written."));
    return CliExit::Usage;
}

int Session::show(const Command &, const QCommandLineParser &parser)
{
    const QString path = parser.positionalArguments().first();
    SaveImage image;
    if (!load(image, path))
        return CliExit::File;
    if (parser.isSet(QStringLiteral("json"))) {
        outJson(SlotsDocument(image.Bytes()));
        return CliExit::Done;
    }
    QString text = CliText::tr("%1: %2 bytes").arg(path).arg(image.GetSize()) + u'\n';
    if (image.GetSize() < EndOfAllFields())
        text +=
            CliText::tr(
                "This file is shorter than a save that holds every field (%1 bytes or more): a field "
                "past its end is shown as -, and writing it makes the file longer.")
                .arg(EndOfAllFields())
            + u'\n';
    out(text + SlotsText(image.Bytes()));
    return CliExit::Done;
}

int Session::exportSlots(const Command &, const QCommandLineParser &parser)
{
    SaveImage image;
    if (!load(image, parser.positionalArguments().first()))
        return CliExit::File;
    outJson(SlotsDocument(image.Bytes()));
    return CliExit::Done;
}

int Session::set(const Command &command, const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    const QString path = positional.at(0);
    const CliTable *table = CliTableNamed(positional.at(1));
    if (table == nullptr)
        return usageError(CliText::tr("Unknown table '%1': use character or mecha.")
                              .arg(positional.at(1)),
                          command.name);
    const std::optional<qint32> slot = TryStrToInt(positional.at(2));
    if (!slot || *slot < 0 || *slot >= SaveLayout::SlotCount)
        return usageError(CliText::tr("There is no slot '%1': use 0 to %2.")
                              .arg(positional.at(2))
                              .arg(SaveLayout::SlotCount - 1),
                          command.name);

    // Every value is checked before the file is read.
    QMap<int, int> values; // field index -> value
    QStringList problems;
    for (const QString &assignment : positional.mid(3)) {
        const qsizetype equals = assignment.indexOf(u'=');
        if (equals < 0) {
            problems << CliText::tr("'%1' is not FIELD=VALUE.").arg(assignment);
            continue;
        }
        const QString name = assignment.left(equals);
        const QString text = assignment.mid(equals + 1);
        const int field = table->FieldNamed(name);
        if (field < 0) {
            problems << CliText::tr("Unknown field '%1': a %2 slot has %3.")
                            .arg(name, table->name, table->fieldNames.join(QStringLiteral(", ")));
            continue;
        }
        if (values.contains(field)) {
            problems << CliText::tr("The field %1 is given twice.").arg(name);
            continue;
        }
        const QString where = CliText::tr("%1 slot %2, %3").arg(table->name).arg(*slot).arg(name);
        const std::optional<qint32> value = TryStrToInt(text);
        if (!value) {
            problems << CliText::tr("%1: '%2' is not an integer.").arg(where, text);
            continue;
        }
        const SaveLayout::Field &definition = table->FieldAt(field);
        if (*value < 0 || *value > definition.entryMaximum) {
            problems << CliText::tr("%1: %2 is outside %3.")
                            .arg(where)
                            .arg(*value)
                            .arg(RangeText(definition));
            continue;
        }
        values.insert(field, *value);
    }
    if (!problems.isEmpty())
        return refuse(problems);

    SaveImage image;
    if (!load(image, path))
        return CliExit::File;
    SaveGuard guard;
    guard.Remember(image);
    const qint32 sizeBefore = image.GetSize();
    bool differs = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SaveLayout::Field &field = table->FieldAt(it.key());
        if (SaveLayout::ReadField(image.Bytes(), *table->table, *slot, field).WholeValue()
            == std::optional<int>(it.value()))
            continue;
        SaveLayout::WriteField(image, *table->table, *slot, field, it.value());
        differs = true;
    }
    if (!differs)
        return CliExit::Done;
    return writeChanged(image, guard, sizeBefore, parser);
}

int Session::import(const Command &, const QCommandLineParser &parser)
{
    const QString path = parser.positionalArguments().at(0);
    const QString source = parser.positionalArguments().at(1);

    QByteArray json;
    if (source == u"-") {
        json = streams_.in != nullptr ? streams_.in->readAll() : QByteArray();
    } else {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            err(CliText::tr("Cannot read %1: %2").arg(source, file.errorString()));
            return CliExit::File;
        }
        json = file.readAll();
    }
    const QString sourceName = source == u"-" ? CliText::tr("standard input") : source;
    const ImportRequest request = ParseImport(json);
    if (!request.error.isEmpty())
        return refuse({sourceName + QStringLiteral(": ") + request.error});

    SaveImage image;
    if (!load(image, path))
        return CliExit::File;
    SaveGuard guard;
    guard.Remember(image);

    QList<ImportedValue> changes;
    QStringList problems;
    for (const ImportedValue &value : request.values) {
        if (!value.value)
            continue;
        const SaveLayout::Field &field = value.table->FieldAt(value.field);
        const std::optional<int> now =
            SaveLayout::ReadField(image.Bytes(), *value.table->table, value.slot, field).WholeValue();
        if (now && qint64(*now) == *value.value)
            continue;
        if (*value.value < 0 || *value.value > field.entryMaximum) {
            problems << CliText::tr("%1: %2 (%3 slot %4, %5) is outside %6.")
                            .arg(sourceName + QStringLiteral(": ") + value.place, value.shown,
                                 value.table->name)
                            .arg(value.slot)
                            .arg(value.table->fieldNames.at(value.field), RangeText(field));
            continue;
        }
        changes.append(value);
    }
    if (!problems.isEmpty())
        return refuse(problems);
    if (changes.isEmpty())
        return CliExit::Done;
    const qint32 sizeBefore = image.GetSize();
    for (const ImportedValue &change : std::as_const(changes))
        SaveLayout::WriteField(image, *change.table->table, change.slot,
                               change.table->FieldAt(change.field), int(*change.value));
    return writeChanged(image, guard, sizeBefore, parser);
}

int Session::diff(const Command &, const QCommandLineParser &parser)
{
    const QString pathA = parser.positionalArguments().at(0);
    const QString pathB = parser.positionalArguments().at(1);
    SaveImage a;
    SaveImage b;
    if (!load(a, pathA) || !load(b, pathB))
        return CliExit::File;
    const SaveLayout::SaveDifferences differences = SaveLayout::CompareSaves(a.Bytes(), b.Bytes());
    const int code = differences.Empty() ? CliExit::Done : CliExit::Usage;
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonObject document =
            DifferencesDocument(differences, QStringLiteral("a"), QStringLiteral("b"));
        document.insert(QStringLiteral("sizes"), QJsonObject{{QStringLiteral("a"), a.GetSize()},
                                                             {QStringLiteral("b"), b.GetSize()}});
        outJson(document);
        return code;
    }
    if (differences.Empty())
        return code;
    QString text;
    if (a.GetSize() != b.GetSize())
        text += CliText::tr("%1: %2 bytes, %3: %4 bytes.")
                    .arg(pathA)
                    .arg(a.GetSize())
                    .arg(pathB)
                    .arg(b.GetSize())
                + u'\n';
    if (!differences.fields.isEmpty()) {
        TextTable table({false, true, false, false, true, true});
        table.AddRow({CliText::tr("table"), CliText::tr("slot"), CliText::tr("tab"),
                      CliText::tr("field"), pathA, pathB});
        for (const SaveLayout::FieldDifference &difference : differences.fields) {
            const CliTable &named = CliTableOf(*difference.table);
            table.AddRow({named.name, QString::number(difference.slot),
                          SaveLayout::TabCaptions().at(difference.slot),
                          CliFieldName(named, *difference.field), Cell(difference.before),
                          Cell(difference.after)});
        }
        text += table.Render();
    }
    if (differences.otherBytes > 0)
        text += CliText::tr("Other bytes that differ: %1").arg(differences.otherBytes) + u'\n';
    out(text);
    return code;
}

int Session::history(const Command &, const QCommandLineParser &parser)
{
    const QString path = parser.positionalArguments().first();
    const SaveHistory kept(path);
    const QList<SaveVersion> versions = kept.Versions();
    SaveImage image;
    std::optional<QByteArray> now;
    image.SetFileName(path);
    if (image.Load())
        now = image.Bytes();
    else if (!versions.isEmpty())
        err(image.ErrMsg());

    const bool json = parser.isSet(QStringLiteral("json"));
    QJsonArray entries;
    TextTable table({false, false, true, false});
    table.AddRow({CliText::tr("version"), CliText::tr("time"), CliText::tr("size"),
                  CliText::tr("differs from the file now in")});
    for (const SaveVersion &version : versions) {
        const std::optional<QByteArray> bytes = kept.Read(version.name);
        std::optional<SaveLayout::SaveDifferences> differences;
        if (bytes && now)
            differences = SaveLayout::CompareSaves(*bytes, *now);
        if (json) {
            QJsonObject entry{{QStringLiteral("version"), version.name},
                              {QStringLiteral("time"), version.time.toUTC().toString(Qt::ISODateWithMs)},
                              {QStringLiteral("size"), QJsonValue(version.size)}};
            entry.insert(QStringLiteral("differences"),
                         differences
                             ? QJsonValue(DifferencesDocument(*differences, QStringLiteral("version"),
                                                              QStringLiteral("now")))
                             : QJsonValue(QJsonValue::Null));
            entries.append(entry);
            continue;
        }
        const QString summary = differences ? DifferenceSummary(*differences)
                                : bytes     ? CliText::tr("(the file cannot be read)")
                                            : CliText::tr("(this version cannot be read)");
        table.AddRow({version.name,
                      version.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                      QString::number(version.size), summary});
    }
    if (json) {
        outJson(QJsonObject{{QStringLiteral("versions"), entries}});
        return CliExit::Done;
    }
    if (versions.isEmpty()) {
        err(CliText::tr("No earlier version of %1 is kept.").arg(path));
        return CliExit::Done;
    }
    out(table.Render());
    return CliExit::Done;
}

int Session::restore(const Command &command, const QCommandLineParser &parser)
{
    const QString path = parser.positionalArguments().at(0);
    const SaveHistory kept(path);
    const QList<SaveVersion> versions = kept.Versions();
    if (versions.isEmpty()) {
        err(CliText::tr("No earlier version of %1 is kept: there is nothing to restore.").arg(path));
        return CliExit::Usage;
    }
    QString name = versions.last().name;
    if (parser.positionalArguments().size() > 1) {
        const QString asked = parser.positionalArguments().at(1);
        name.clear();
        for (const SaveVersion &version : versions) {
            if (version.name == asked || version.name == asked + QStringLiteral(".fts"))
                name = version.name;
        }
        if (name.isEmpty())
            return usageError(CliText::tr("%1 is no kept version of %2; '%3 history %2' lists them.")
                                  .arg(asked, path, kProgram),
                              command.name);
    }
    const std::optional<QByteArray> bytes = kept.Read(name);
    if (!bytes) {
        err(CliText::tr("The kept version %1 cannot be read.").arg(name));
        return CliExit::File;
    }

    SaveImage image;
    image.SetFileName(path);
    SaveGuard guard;
    if (image.Load()) {
        guard.Remember(image);
        if (image.Bytes() == *bytes)
            return CliExit::Done;
    } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        // Only a save that is gone is written afresh; one that cannot be read stays as it is.
        err(image.ErrMsg());
        return CliExit::File;
    }
    image.SetBytes(*bytes);
    return write(image, guard, parser.isSet(QStringLiteral("no-backup")));
}

} // namespace

int RunCli(const QStringList &arguments, const CliStreams &streams)
{
    return Session(streams).Run(arguments);
}

QString CliVersionLine()
{
    return kProgram + QStringLiteral(" ") + QStringLiteral(KORVANE_VERSION);
}
