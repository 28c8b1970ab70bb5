#pragma once
// Compares two images of a save field by field, for the history listings
// and the command-line tool's diff: it tells which shown fields differ, slot
// by slot, and how many other bytes.
#include "save/SaveLayout.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace SaveLayout {

struct FieldDifference {
    const SlotTable *table = nullptr;
    int slot = 0;
    const Field *field = nullptr;
    std::optional<int> before;
    std::optional<int> after;
};

struct SaveDifferences {
    // Holds character slots first, then mecha, each in slot and field order.
    QList<FieldDifference> fields;
    // Counts the bytes outside every field that differ; a byte only one image has counts too.
    qint64 otherBytes = 0;

    bool Empty() const { return fields.isEmpty() && otherBytes == 0; }
    // Returns the slots of table with at least one differing field, in order.
    QList<int> SlotsOf(const SlotTable &table) const;
};

SaveDifferences CompareSaves(const QByteArray &before, const QByteArray &after);

} // namespace SaveLayout
