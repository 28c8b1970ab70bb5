#pragma once
// The names the command line and its JSON give the two slot tables; the
// fields' names and ranges are the layout's own.
#include "save/SaveLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SlotNames {

struct Table {
    const SaveLayout::SlotTable *table = nullptr;
    QString name;    // "character" or "mecha", as set and diff name it
    QString jsonKey; // "characters" or "mecha", the export's array

    // The field's index in the table; -1 for a name it does not have.
    int FieldNamed(const QString &fieldName) const;
    const SaveLayout::Field &FieldAt(int index) const { return table->fields[index]; }
    // "level, exp, command": every field's name in the table's order.
    QStringList FieldNames() const;
};

// Characters first, then mecha.
const QList<Table> &Tables();
// nullptr for a name that is neither.
const Table *Named(const QString &name);
const Table &Of(const SaveLayout::SlotTable &table);

} // namespace SlotNames
