// set, import and restore: every value checked before anything is written,
// then the one guarded write.
#include "cli/WriteCommands.h"

#include "cli/CliSession.h"
#include "cli/CliText.h"
#include "cli/GuardedWrite.h"
#include "cli/SlotJson.h"
#include "cli/SlotNames.h"
#include "platform/FileIdentity.h"
#include "platform/IntegerConversion.h"
#include "save/SaveDifferences.h"
#include "save/SaveGuard.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace {

using Commands::Exit::kDone;
using Commands::Exit::kFile;

// Initialised before main runs, so Commands::Program() must not depend on a global of another
// source file that may not be constructed yet.
const QString kProgram = Commands::Program();

// The lower end is a literal 0, matching RunSet's own test, which refuses anything negative; a
// field with entryMaximum 99 reads "0 to 99".
QString RangeText(const SaveLayout::Field &field)
{
    return CliText::tr("%1 to %2").arg(0).arg(field.entryMaximum);
}

// --force is absent on purpose of this set: it decides what may be loaded and overwritten before
// the write, and the commands pass it to those checks through Forced.
GuardedWrite::Options WriteOptions(const QCommandLineParser &parser)
{
    return {.noBackUp = parser.isSet(CliCommand::NoBackUp()),
            .quiet = parser.isSet(CliCommand::Quiet()),
            .dryRun = parser.isSet(CliCommand::DryRun())};
}

// The options of every command that writes.
QList<QCommandLineOption> WritingOptions()
{
    return {CliCommand::NoBackUp(), CliCommand::Force(), CliCommand::Quiet(), CliCommand::DryRun()};
}

std::pair<QString, QString> FileArgument()
{
    return {QStringLiteral("FILE"), CliText::tr("The save file.")};
}

bool Forced(const QCommandLineParser &parser)
{
    return parser.isSet(CliCommand::Force());
}

// One past the last byte of the field in the file.
qint64 EndOf(const SaveLayout::SlotTable &table, int slot, const SaveLayout::Field &field)
{
    // RecordBase is dereferenced untested, so slot must be one the table has a record for; RunSet
    // passes only what SlotNumber accepted. With a base of 1000, position 6 and width 2 the result
    // is 1008: the field fills bytes 1006 and 1007.
    return *table.RecordBase(slot) + field.position + field.width;
}

// The slot as given on the command line, 0 to 31; a negative one is a value
// too (the parser leaves it alone).
std::optional<int> SlotNumber(const QString &text)
{
    const std::optional<qint32> slot = TryStrToInt(text);
    // kSlotCount itself is already out: with 32 slots, 31 passes while 32 and -1 give nothing, as
    // does text that is no integer.
    if (!slot || *slot < 0 || *slot >= SaveLayout::kSlotCount)
        return std::nullopt;
    return *slot;
}

// Works in two halves: the arguments are turned into a map of checked values, then the save is
// loaded, changed in memory and handed to GuardedWrite. A return before the last line leaves the
// file as it was.
int RunSet(CliSession &session, const QCommandLineParser &parser, const QStringList &arguments)
{
    // The at(0) to at(2) below have no size check of their own; they rely on the minimum of 4
    // declared in Set().
    const QStringList positional = arguments;
    const QString path = session.Enter(positional.at(0));
    const SlotNames::Table *table = SlotNames::Named(positional.at(1));
    if (table == nullptr)
        return session
            .UsageError(CliText::tr("Unknown table '%1': use character or mecha.").arg(positional.at(1)),
                        QStringLiteral("set"));
    const std::optional<int> slot = SlotNumber(positional.at(2));
    if (!slot)
        return session.UsageError(CliText::tr("There is no slot '%1': use 0 to %2.")
                                      .arg(positional.at(2))
                                      .arg(SaveLayout::kSlotCount - 1),
                                  QStringLiteral("set"));

    // Every value is checked before the file is read.
    QMap<int, int> values; // field index -> value
    // Problems are gathered, not returned at the first, so one run reports every bad assignment.
    // Each continue below keeps the rejected one out of values.
    QStringList problems;
    for (const QString &assignment : positional.mid(3)) {
        // Split at the first equals sign: "level=1=2" gives the name "level" and the text "1=2",
        // which is left to the integer check.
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
                            .arg(name, table->name, table->FieldNames().join(QStringLiteral(", ")));
            continue;
        }
        // Without this test insert would silently replace the earlier value. Only accepted values
        // are in the map, so in "level=abc level=5" the first is reported as no integer and the
        // second does not count as a repeat.
        if (values.contains(field)) {
            problems << CliText::tr("The field %1 is given twice.").arg(name);
            continue;
        }
        const QString where = CliText::tr("%1 slot %2, %3").arg(table->name).arg(*slot).arg(name);
        const std::optional<qint32> value = TryStrToInt(text);
        if (!value) {
            // Both texts go in with one arg call, so a "%1" typed by the user inside the value is
            // not taken for a placeholder.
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
        return session.Refuse(problems);

    SaveImage image;
    if (!session.LoadForWriting(image, path, Forced(parser)))
        return kFile;
    SaveGuard guard;
    guard.Remember(image);
    // Must be taken after loading and before the first WriteField: it is what SameAs compares with
    // below, and a copy taken after the edits would make every set look like no change.
    const GuardedWrite::Before before = GuardedWrite::Before::FieldsOf(image.Bytes());
    qint64 needed = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SaveLayout::Field &field = table->FieldAt(it.key());
        // Fields that already hold the requested value are skipped and do not count towards
        // needed. An empty WholeValue never equals a requested number, so such a field is written.
        if (SaveLayout::ReadField(image.Bytes(), *table->table, *slot, field).WholeValue()
            == std::optional<int>(it.value()))
            continue;
        // Keeps the furthest end among the changed fields: ends of 1010 and 1004 give 1010.
        needed = std::max(needed, EndOf(*table->table, *slot, field));
        SaveLayout::WriteField(image, *table->table, *slot, field, it.value());
    }
    if (before.SameAs(image.Bytes()))
        return kDone;
    // The size comes from before, as the image was loaded, because the new values are already in
    // the image by now.
    if (!session.HoldsFields(path, before.Size(), needed, Forced(parser)))
        return kFile;
    // The true stands where RunRestore passes existed: here the save was loaded from disk, so
    // there is a file to replace.
    return GuardedWrite::Write(session, image, guard, before, true, WriteOptions(parser));
}

// At most SlotJson::kMaximumSize and one byte more: a larger input is
// refused without reading the rest.
QByteArray ReadLimited(QIODevice &device)
{
    QByteArray bytes;
    while (bytes.size() <= SlotJson::kMaximumSize) {
        // A pipe may deliver less than was asked for, hence the loop. The limit of 1048576 bytes
        // plus one lets ParseImport tell a document that is too large from one of exactly the
        // permitted size.
        const QByteArray piece = device.read(SlotJson::kMaximumSize + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}

// The document is read and parsed before the save is opened, so a malformed one is refused without
// touching the save. The ranges come later, since only values that differ from the loaded image
// are checked.
int RunImport(CliSession &session, const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString path = session.Enter(arguments.at(0));
    // The dash is kept as typed, not passed through Enter, because the comparisons below still
    // have to recognise it as standard input.
    const QString source = arguments.at(1) == u"-" ? arguments.at(1) : session.Enter(arguments.at(1));

    QByteArray json;
    if (source == u"-") {
        // With no input stream json stays empty and goes to ParseImport like any other document.
        if (session.Streams().in != nullptr)
            json = ReadLimited(*session.Streams().in);
    } else {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            session.Message(CliText::tr("Cannot read %1: %2")
                                .arg(session.Shown(source), file.errorString()));
            return kFile;
        }
        json = ReadLimited(file);
    }
    const QString sourceName = source == u"-" ? CliText::tr("standard input") : session.Shown(source);
    const SlotJson::ImportRequest request = SlotJson::ParseImport(json);
    if (!request.error.isEmpty())
        return session.Refuse({sourceName + QStringLiteral(": ") + request.error});

    SaveImage image;
    if (!session.LoadForWriting(image, path, Forced(parser)))
        return kFile;
    SaveGuard guard;
    guard.Remember(image);
    const GuardedWrite::Before before = GuardedWrite::Before::FieldsOf(image.Bytes());

    // Planning only reads the image. Nothing is changed until ApplyImport, after both the problems
    // and the file's size have been dealt with.
    const SlotJson::ImportPlan plan = SlotJson::PlanImport(request, image.Bytes(), sourceName);
    if (!plan.problems.isEmpty())
        return session.Refuse(plan.problems);
    // Reached when every value was null or already in the save; that counts as success and writes
    // nothing.
    if (plan.changes.isEmpty())
        return kDone;
    if (!session.HoldsFields(path, before.Size(), plan.needed, Forced(parser)))
        return kFile;
    // Has to follow guard.Remember and FieldsOf above, which record the state before the import.
    SlotJson::ApplyImport(plan, image);
    return GuardedWrite::Write(session, image, guard, before, true, WriteOptions(parser));
}

// Picks a kept version, reads its content, then puts it in place of the whole image. Unlike set
// and import it also works when the save itself is gone.
int RunRestore(CliSession &session, const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString path = session.Enter(arguments.at(0));
    const SaveHistory kept(path);
    const QList<SaveVersion> versions = kept.Versions();
    if (versions.isEmpty()) {
        // A history that could not be read and one that is merely empty both end here; the first
        // gets its reason printed before the common message.
        if (!kept.Problem().isEmpty())
            session.Message(session.HistoryProblem(kept.Problem()));
        session.Message(CliText::tr("No earlier version of %1 is kept: there is nothing to restore.")
                            .arg(session.Shown(path)));
        return Commands::Exit::kUsage;
    }
    // The newest version is the last in the list and is the default when no VERSION is given.
    SaveVersion chosen = versions.last();
    if (arguments.size() > 1) {
        const QString asked = arguments.at(1);
        // Cleared so that an empty name after the loop means no match; otherwise a mistyped
        // version would restore the newest one.
        chosen = SaveVersion();
        for (const SaveVersion &version : versions) {
            if (version.name == asked || version.name == asked + QStringLiteral(".fts"))
                chosen = version;
        }
        if (chosen.name.isEmpty())
            return session
                .UsageError(CliText::tr("%1 is no kept version of %2; '%3 history %2' lists them.")
                                .arg(asked, session.Shown(path), kProgram),
                            QStringLiteral("restore"));
    }
    // Asked before Read so that the user learns of the damage and of --force, not just that
    // reading failed. Read gets the same flag below.
    if (kept.IsDamaged(chosen.name) && !Forced(parser)) {
        session.Message(CliText::tr("The kept version %1 is damaged: its content no longer matches "
                                    "its record. Nothing was written; --force restores it all the "
                                    "same.")
                            .arg(chosen.name));
        return kFile;
    }
    const std::optional<QByteArray> bytes = kept.Read(chosen.name, Forced(parser));
    if (!bytes) {
        session.Message(CliText::tr("The kept version %1 cannot be read.").arg(chosen.name));
        return kFile;
    }

    SaveImage image;
    SaveGuard guard;
    GuardedWrite::Before before;
    // When the file is missing, guard and before keep their initial state and the size check is
    // skipped; existed then tells Write that there is no old file.
    const bool existed = IdentityAt(path).kind != FileIdentity::Kind::Missing;
    if (existed) {
        // Only a save that is gone is written afresh; one that cannot be read stays as it is.
        if (!session.LoadForWriting(image, path, Forced(parser)))
            return kFile;
        guard.Remember(image);
        // Every byte is replaced: the old ones are held as they are, not copied.
        before = GuardedWrite::Before::Whole(image.Bytes());
        if (before.SameAs(*bytes))
            return kDone;
        // A kept version longer than SaveLength asks for no more than that length: with a
        // SaveLength of 1000, a version of 1200 bytes needs 1000 and one of 800 needs 800.
        const qint64 needed = std::min<qint64>(bytes->size(), CliSession::SaveLength());
        if (!session.HoldsFields(path, before.Size(), needed, Forced(parser)))
            return kFile;
    }
    // Nothing was loaded when the save was missing, so the name is set here for both cases.
    image.SetFileName(path);
    image.SetBytes(*bytes);
    // The version put back stays in the history whatever the write does.
    guard.SetRestoredVersion(chosen.name);
    return GuardedWrite::Write(session, image, guard, before, existed, WriteOptions(parser));
}

} // namespace

namespace WriteCommands {

CliCommand Set()
{
    // Four arguments are the file, the table, the slot and one assignment; the maximum of -1
    // leaves the number of further assignments open. Designated initialisers must stay in the
    // order CliCommand declares its members.
    return {.name = QStringLiteral("set"),
            .syntax = QStringLiteral("FILE character|mecha SLOT FIELD=VALUE..."),
            .summary = CliText::tr("Changes fields of one slot."),
            .description = CliText::tr("Changes fields of one slot. Every value is checked against its "
                                       "entry range before anything is written; one bad value, and "
                                       "nothing is written."),
            .example = QStringLiteral("set save1.fts mecha 12 type=5 durability=999"),
            .options = WritingOptions(),
            .arguments = {FileArgument(),
                          {QStringLiteral("TABLE"), CliText::tr("The slot table: character or mecha.")},
                          {QStringLiteral("SLOT"),
                           CliText::tr("The slot number, 0 (the protagonist) to %1.")
                               .arg(SaveLayout::kSlotCount - 1)},
                          {QStringLiteral("FIELD=VALUE"),
                           CliText::tr("A field and its new value, in the ranges under Fields.")}},
            .minimum = 4,
            .maximum = -1,
            .listsFields = true,
            .handler = RunSet};
}

CliCommand Import()
{
    // The limit in the description is computed from the constant ParseImport enforces, 1048576 /
    // 1024 = 1024 KiB, so the help follows if it changes.
    return {.name = QStringLiteral("import"),
            .syntax = QStringLiteral("FILE JSON-FILE"),
            .summary = CliText::tr("Writes the fields of a JSON document that differ from the file's."),
            .description = CliText::tr("Writes the fields of a JSON document in the shape export "
                                       "prints that differ from the file's; null writes nothing. "
                                       "Only those fields are checked against the ranges, all of "
                                       "them before anything is written. A document over %1 KiB "
                                       "or with a key twice in one object is refused.")
                               .arg(SlotJson::kMaximumSize / 1024),
            .example = QStringLiteral("import save1.fts save1.json"),
            .options = WritingOptions(),
            .arguments = {FileArgument(),
                          {QStringLiteral("JSON-FILE"),
                           CliText::tr("The JSON document, or - for standard input.")}},
            .minimum = 2,
            .maximum = 2,
            .handler = RunImport};
}

CliCommand Restore()
{
    // The second argument is optional, which is why RunRestore tests the argument count before it
    // reads a version name.
    return {.name = QStringLiteral("restore"),
            .syntax = QStringLiteral("FILE [VERSION]"),
            .summary = CliText::tr("Puts a kept version back (the newest by default)."),
            .description = CliText::tr("Puts a kept version of a save back, through the same write "
                                       "as every other: the version it replaces is kept too."),
            .example = QStringLiteral("restore save1.fts"),
            .options = WritingOptions(),
            .arguments = {FileArgument(),
                          {QStringLiteral("VERSION"),
                           CliText::tr("A version as history lists it; the newest by default.")}},
            .minimum = 1,
            .maximum = 2,
            .handler = RunRestore};
}

} // namespace WriteCommands
