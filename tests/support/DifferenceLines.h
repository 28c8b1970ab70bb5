#pragma once
// The differences of two saves as one line each, so that a test compares
// what two ways of telling them give in one QCOMPARE.
#include "save/SaveDifferences.h"
#include "save/SaveLayout.h"

#include <QStringList>

inline QStringList DifferenceLines(const SaveLayout::SaveDifferences &differences)
{
    const auto value = [](const std::optional<int> &v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    };
    QStringList lines;
    for (const SaveLayout::FieldDifference &field : differences.fields)
        lines << QStringLiteral("%1 %2 %3: %4 -> %5")
                     .arg(field.table == &SaveLayout::CharacterTable() ? QStringLiteral("character")
                                                                       : QStringLiteral("mecha"))
                     .arg(field.slot)
                     .arg(field.field->name, value(field.before), value(field.after));
    lines << QStringLiteral("other bytes: %1").arg(differences.otherBytes);
    return lines;
}
