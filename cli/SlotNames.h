#pragma once
// The names the command line and its JSON give the two slot tables and
// their fields, beside the editors' own tables.
#include "save/SaveLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

struct CliTable {
    const SaveLayout::SlotTable *table = nullptr;
    QString name;           // "character" or "mecha", as set and diff name it
    QString jsonKey;        // "characters" or "mecha", the export's array
    QStringList fieldNames; // one per field of the table, in its order

    // The field's index in the table; -1 for a name it does not have.
    int FieldNamed(const QString &fieldName) const { return fieldNames.indexOf(fieldName); }
    const SaveLayout::Field &FieldAt(int index) const { return table->fields[index]; }
};

// Characters first, then mecha.
const QList<CliTable> &CliTables();
// nullptr for a name that is neither.
const CliTable *CliTableNamed(const QString &name);
const CliTable &CliTableOf(const SaveLayout::SlotTable &table);
// The name of one of table's fields, by address.
QString CliFieldName(const CliTable &table, const SaveLayout::Field &field);
