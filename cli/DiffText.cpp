// The differences of two save images as a table and as a summary.
#include "cli/DiffText.h"

#include "cli/CliText.h"
#include "cli/SlotNames.h"
#include "cli/TextTable.h"

#include <QStringList>

namespace DiffText {

// The show tables use this too, so a missing field looks the same there as in a diff. A stored
// zero still prints as 0, because only the optional is tested, not the number.
QString Cell(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

QString Table(const SaveLayout::SaveDifferences &differences, const QString &first,
              const QString &second)
{
    QString text;
    if (!differences.fields.isEmpty()) {
        // One flag a column, in the order of the header row; true marks the columns that hold
        // numbers, here the slot and the two values. A new column needs its flag, its header and
        // its cell in each row.
        TextTable table({false, true, false, false, true, true});
        table.AddRow({CliText::tr("table"), CliText::tr("slot"), CliText::tr("tab"),
                      CliText::tr("field"), first, second});
        for (const SaveLayout::FieldDifference &difference : differences.fields)
            table.AddRow({SlotNames::Of(*difference.table).name, QString::number(difference.slot),
                          SaveLayout::TabCaptions().at(difference.slot), difference.field->name,
                          Cell(difference.before), Cell(difference.after)});
        text += table.Render();
    }
    // This stands outside the field table, so saves that differ only in bytes no field covers
    // still give a line.
    if (differences.otherBytes > 0)
        text += CliText::tr("Other bytes that differ: %1").arg(differences.otherBytes) + u'\n';
    return text;
}

QString Summary(const SaveLayout::SaveDifferences &differences)
{
    if (differences.Empty())
        return CliText::tr("nothing");
    struct Group {
        const SaveLayout::SlotTable *table;
        int first;
        int last;
        QStringList fields;
    };
    // First pass: one group a slot, with the names of its differing fields. Only the last group is
    // compared, so the differences of one slot must stand next to each other in the list.
    QList<Group> bySlot;
    for (const SaveLayout::FieldDifference &difference : differences.fields) {
        const QString field = difference.field->name;
        if (!bySlot.isEmpty() && bySlot.last().table == difference.table
            && bySlot.last().last == difference.slot)
            bySlot.last().fields << field;
        else
            bySlot.append({difference.table, difference.slot, difference.slot, {field}});
    }
    // Second pass: a slot joins the range before it when the table is the same, its number follows
    // directly and the field names are equal in the same order. If slots 0, 1, 2 and 4 differ in
    // level, the range grows to 0-2, and 4 starts a new group because 2 + 1 is not 4.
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
        // The three texts go in with a single arg() call, which doesn't look for place markers
        // inside the texts it has just inserted.
        parts << QStringLiteral("%1 %2: %3")
                     .arg(SlotNames::Of(*group.table).name, numbers,
                          group.fields.join(QStringLiteral(", ")));
    }
    if (differences.otherBytes > 0)
        parts << CliText::tr("other bytes: %1").arg(differences.otherBytes);
    return parts.join(QStringLiteral("; "));
}

} // namespace DiffText
