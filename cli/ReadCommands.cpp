// show, export, diff and history: what a save holds, how two differ, and
// the kept earlier versions.
#include "cli/ReadCommands.h"

#include "cli/CliSession.h"
#include "cli/CliText.h"
#include "cli/DiffText.h"
#include "cli/SlotJson.h"
#include "cli/SlotNames.h"
#include "cli/TextTable.h"
#include "save/HistoryListing.h"
#include "save/SaveDifferences.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QJsonArray>

namespace {

using Commands::Exit::kDone;
using Commands::Exit::kFile;

// Builds the commands that look at saves without changing them, and holds their handlers. Each
// public function returns a CliCommand with its help texts, its argument limits and one Run
// function. A handler resolves the paths through the session, loads the images, and hands their
// bytes to SlotJson for JSON or to TextTable and DiffText for text. The result is an exit code:
// kFile when a save that show, export or diff needs cannot be loaded, kDiffer when diff finds a
// difference, kDone otherwise.
const QString kFileName = QStringLiteral("FILE");

// A function and not a constant like kFileName, so that tr looks the text up when the command is
// built and not during static initialisation, before a translator can be installed.
std::pair<QString, QString> FileArgument()
{
    return {kFileName, CliText::tr("The save file.")};
}

// The tables' columns are named by the fields: by their command-line names,
// or in Japanese by their labels in the editors.
QString SlotsText(const QByteArray &image, bool japanese)
{
    QString text;
    for (const SlotNames::Table &table : SlotNames::Tables()) {
        // The table is recognised by its address, so SlotNames must point at the very object
        // MechaTable() returns.
        const bool mecha = table.table == &SaveLayout::MechaTable();
        text += u'\n' + (mecha ? CliText::tr("Mecha") : CliText::tr("Characters")) + u'\n';
        // One flag a column, true for right-aligned. right, header and each row are filled in the
        // same field order; a column added to one must be added to all three, or cells land under
        // the wrong heading.
        QList<bool> right{true, false};
        QStringList header{CliText::tr("slot"), CliText::tr("tab")};
        for (const SaveLayout::Field &field : table.table->fields) {
            header << (japanese ? field.label : field.name);
            right << true;
            // A type takes two columns, its number and then its name in the type list, so the rows
            // below add a second cell under the same condition.
            if (field.kind == SaveLayout::FieldKind::TypeList) {
                header << CliText::tr("entry");
                right << false;
            }
        }
        TextTable rows(right);
        rows.AddRow(header);
        for (int slot = 0; slot < SaveLayout::kSlotCount; ++slot) {
            QStringList row{QString::number(slot), SaveLayout::TabCaptions().at(slot)};
            for (const SaveLayout::Field &field : table.table->fields) {
                const std::optional<int> value =
                    SaveLayout::ReadField(image, *table.table, slot, field).WholeValue();
                row << DiffText::Cell(value);
                if (field.kind != SaveLayout::FieldKind::TypeList)
                    continue;
                const QStringList &names = SaveLayout::MechaTypeNames();
                // value() gives an empty text for a number past the end of the list, where at()
                // would be out of range. An unknown type thus shows its number beside a blank
                // entry, and a type past the file's end shows - in both columns.
                row << (value ? names.value(*value) : QStringLiteral("-"));
            }
            rows.AddRow(row);
        }
        text += rows.Render();
    }
    return text;
}

int RunShow(CliSession &session, const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString path = session.Enter(arguments.first());
    SaveImage image;
    if (!session.LoadForReading(image, path))
        return kFile;
    // Prints the same document as export and leaves out the line with path and size, which would
    // spoil the JSON.
    if (parser.isSet(CliCommand::Json())) {
        session.OutJson(SlotJson::Slots(image.Bytes()));
        return kDone;
    }
    session.Out(CliText::tr("%1: %2 bytes").arg(session.Shown(path)).arg(image.GetSize()) + u'\n'
                + SlotsText(image.Bytes(), session.Japanese()));
    return kDone;
}

int RunExport(CliSession &session, const QCommandLineParser &, const QStringList &arguments)
{
    SaveImage image;
    if (!session.LoadForReading(image, session.Enter(arguments.first())))
        return kFile;
    session.OutJson(SlotJson::Slots(image.Bytes()));
    return kDone;
}

int RunDiff(CliSession &session, const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString pathA = session.Enter(arguments.at(0));
    const QString pathB = session.Enter(arguments.at(1));
    SaveImage a;
    SaveImage b;
    // The second file is not loaded when the first fails.
    if (!session.LoadForReading(a, pathA) || !session.LoadForReading(b, pathB))
        return kFile;
    const SaveLayout::SaveDifferences differences = SaveLayout::CompareSaves(a.Bytes(), b.Bytes());
    // Settled before the output form is chosen, so the text and JSON forms return the same code
    // for the same two files.
    const int code = differences.Empty() ? kDone : Commands::Exit::kDiffer;
    if (parser.isSet(CliCommand::Json())) {
        QJsonObject document =
            SlotJson::Differences(differences, QStringLiteral("a"), QStringLiteral("b"));
        // The keys a and b are the ones given to Differences above, so a reader finds both sides
        // under the same names throughout the document.
        document.insert(QStringLiteral("sizes"), QJsonObject{{QStringLiteral("a"), a.GetSize()},
                                                             {QStringLiteral("b"), b.GetSize()}});
        session.OutJson(document);
        return code;
    }
    // The text form prints nothing for equal saves; only the exit code tells.
    if (differences.Empty())
        return code;
    QString text;
    if (a.GetSize() != b.GetSize())
        text += CliText::tr("%1: %2 bytes, %3: %4 bytes.")
                    .arg(session.Shown(pathA))
                    .arg(a.GetSize())
                    .arg(session.Shown(pathB))
                    .arg(b.GetSize())
                + u'\n';
    session.Out(text + DiffText::Table(differences, session.Shown(pathA), session.Shown(pathB)));
    return code;
}

int RunHistory(CliSession &session, const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString path = session.Enter(arguments.first());
    const SaveHistory kept(path);
    // The file now is read only where the versions' records cannot tell it.
    const QList<ListedVersion> listed = HistoryListing::Of(kept, [&]() -> std::optional<QByteArray> {
        // A file that cannot be read does not end the command: the message is given, the listing
        // goes on without a comparison, and the exit code stays kDone.
        SaveImage image;
        image.SetFileName(path);
        if (image.Load())
            return image.Bytes();
        session.Message(session.ReadFailure(image, path));
        return std::nullopt;
    });

    const bool json = parser.isSet(CliCommand::Json());
    QJsonArray entries;
    TextTable table({false, false, true, false});
    table.AddRow({CliText::tr("version"), CliText::tr("time"), CliText::tr("size"),
                  CliText::tr("differs from the file now in")});
    for (const ListedVersion &entry : listed) {
        const SaveVersion &version = entry.version;
        const std::optional<SaveLayout::SaveDifferences> &differences = entry.differences;
        if (json) {
            // Scripts get the time in UTC with milliseconds; the text table below shows local
            // time.
            QJsonObject object{{QStringLiteral("version"), version.name},
                               {QStringLiteral("time"),
                                version.time.toUTC().toString(Qt::ISODateWithMs)},
                               {QStringLiteral("size"), QJsonValue(version.size)},
                               {QStringLiteral("damaged"), version.damaged}};
            // null means that no comparison could be made, which an object with an empty fields
            // array would not tell.
            object.insert(QStringLiteral("differences"),
                          differences
                              ? QJsonValue(SlotJson::Differences(*differences, QStringLiteral("version"),
                                                                 QStringLiteral("now")))
                              : QJsonValue(QJsonValue::Null));
            entries.append(object);
            continue;
        }
        // Without differences one of the two sides was unreadable: if the version itself could be
        // read, it was the file now.
        QString summary = differences      ? DiffText::Summary(*differences)
                          : entry.readable ? CliText::tr("(the file cannot be read)")
                                           : CliText::tr("(this version cannot be read)");
        // Put in front of the summary and not in its place, so a damaged version still tells what
        // it differs in.
        if (version.damaged)
            summary = CliText::tr("DAMAGED: content no longer matches its record; %1").arg(summary);
        table.AddRow({version.name,
                      version.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                      QString::number(version.size), summary});
    }
    // Comes before the test for an empty list, so with --json a save without versions gives an
    // empty versions array and no message.
    if (json) {
        session.OutJson(QJsonObject{{QStringLiteral("versions"), entries}});
        return kDone;
    }
    if (listed.isEmpty()) {
        // A problem with the history is told first, since it may be why the list is empty.
        if (!kept.Problem().isEmpty())
            session.Message(session.HistoryProblem(kept.Problem()));
        session.Message(CliText::tr("No earlier version of %1 is kept.").arg(session.Shown(path)));
        return kDone;
    }
    session.Out(table.Render());
    return kDone;
}

} // namespace

namespace ReadCommands {

// The single arg() fills both places of %1 in the description. RunShow takes arguments.first()
// unchecked, so minimum must not fall below 1.
CliCommand Show()
{
    return {.name = QStringLiteral("show"),
            .syntax = kFileName,
            .summary = CliText::tr("Shows both slot tables and the file's size."),
            .description = CliText::tr("Shows the %1 character slots and the %1 mecha slots of a "
                                       "save, each with its tab caption and its fields (a type "
                                       "with its entry in the type list), and the file's size. A "
                                       "field past the file's end is shown as -.")
                               .arg(SaveLayout::kSlotCount),
            .example = QStringLiteral("show save1.fts"),
            .options = {CliCommand::Json()},
            .arguments = {FileArgument()},
            .minimum = 1,
            .maximum = 1,
            .handler = RunShow};
}

// Has no options, and RunExport accordingly ignores its parser.
CliCommand Export()
{
    return {.name = QStringLiteral("export"),
            .syntax = kFileName,
            .summary = CliText::tr("Prints the slot tables as JSON."),
            .description = CliText::tr("Prints the slot tables of a save as one JSON document, the "
                                       "one show --json prints and import reads; a field past the "
                                       "file's end is null."),
            .example = QStringLiteral("export save1.fts > save1.json"),
            .options = {},
            .arguments = {FileArgument()},
            .minimum = 1,
            .maximum = 1,
            .handler = RunExport};
}

// The exit statuses in the description are part of what scripts rely on and must agree with the
// code RunDiff returns. RunDiff reads arguments 0 and 1 unchecked, hence the minimum of 2.
CliCommand Diff()
{
    return {.name = QStringLiteral("diff"),
            .syntax = QStringLiteral("A B"),
            .summary = CliText::tr("Shows the fields in which two saves differ."),
            .description = CliText::tr("Shows the fields in which two saves differ, slot by slot, "
                                       "and how many other bytes differ. Exit status 0: no "
                                       "difference, 1: they differ."),
            .example = QStringLiteral("diff save1.BAK save1.fts"),
            .options = {CliCommand::Json()},
            .arguments = {{QStringLiteral("A"), CliText::tr("One save file, a .BAK for example.")},
                          {QStringLiteral("B"), CliText::tr("The other save file.")}},
            .minimum = 2,
            .maximum = 2,
            .handler = RunDiff};
}

// The order promised here is the one HistoryListing::Of delivers; RunHistory does not sort.
CliCommand History()
{
    return {.name = QStringLiteral("history"),
            .syntax = kFileName,
            .summary = CliText::tr("Lists the kept earlier versions."),
            .description = CliText::tr("Lists the kept earlier versions of a save, oldest first: "
                                       "name, time, size and what differs from the file now."),
            .example = QStringLiteral("history save1.fts"),
            .options = {CliCommand::Json()},
            .arguments = {FileArgument()},
            .minimum = 1,
            .maximum = 1,
            .handler = RunHistory};
}

} // namespace ReadCommands
