// The command-line names of the tables and their fields.
#include "cli/SlotNames.h"

const QList<CliTable> &CliTables()
{
    static const QList<CliTable> tables = [] {
        const CliTable characters{&SaveLayout::CharacterTable(),
                                  QStringLiteral("character"),
                                  QStringLiteral("characters"),
                                  {QStringLiteral("level"), QStringLiteral("exp"),
                                   QStringLiteral("command")}};
        const CliTable mecha{&SaveLayout::MechaTable(),
                             QStringLiteral("mecha"),
                             QStringLiteral("mecha"),
                             {QStringLiteral("type"), QStringLiteral("durability"),
                              QStringLiteral("mobility")}};
        // The names follow the tables' field order; a table with another
        // number of fields would leave a field without a name.
        Q_ASSERT(characters.fieldNames.size() == characters.table->fields.size());
        Q_ASSERT(mecha.fieldNames.size() == mecha.table->fields.size());
        return QList<CliTable>{characters, mecha};
    }();
    return tables;
}

const CliTable *CliTableNamed(const QString &name)
{
    for (const CliTable &table : CliTables()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

const CliTable &CliTableOf(const SaveLayout::SlotTable &table)
{
    for (const CliTable &named : CliTables()) {
        if (named.table == &table)
            return named;
    }
    return CliTables().first();
}

QString CliFieldName(const CliTable &table, const SaveLayout::Field &field)
{
    for (int i = 0; i < table.table->fields.size(); ++i) {
        if (&table.table->fields[i] == &field)
            return table.fieldNames.value(i);
    }
    return QString();
}
