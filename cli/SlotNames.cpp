// The command-line names of the two slot tables.
#include "cli/SlotNames.h"

namespace SlotNames {

// Ties each slot table of the save layout to its command-line and JSON names through one fixed
// list, searched by name or by table address.
int Table::FieldNamed(const QString &fieldName) const
{
    for (int i = 0; i < table->fields.size(); ++i) {
        if (table->fields[i].name == fieldName)
            return i;
    }
    return -1;
}

QStringList Table::FieldNames() const
{
    QStringList names;
    for (const SaveLayout::Field &field : table->fields)
        names << field.name;
    return names;
}

const QList<Table> &Tables()
{
    // Built once and kept, so the pointers Named returns stay valid.
    static const QList<Table> tables{
        {&SaveLayout::CharacterTable(), QStringLiteral("character"), QStringLiteral("characters")},
        {&SaveLayout::MechaTable(), QStringLiteral("mecha"), QStringLiteral("mecha")},
    };
    return tables;
}

const Table *Named(const QString &name)
{
    for (const Table &table : Tables()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

const Table &Of(const SaveLayout::SlotTable &table)
{
    for (const Table &named : Tables()) {
        // Compared by address: a copied layout table would fall through to the character entry.
        if (named.table == &table)
            return named;
    }
    return Tables().first();
}

} // namespace SlotNames
