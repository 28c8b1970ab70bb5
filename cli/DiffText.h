#pragma once
// Differences between two images of a save as text: the table diff prints
// (and --dry-run, of the file now and after), and the one-line summary the
// history listing and the report of a write give.
#include "save/SaveDifferences.h"

#include <QString>

namespace DiffText {

// "table slot tab field A B", one row a differing field, then the count
// of other bytes that differ; nothing when nothing differs.
QString Table(const SaveLayout::SaveDifferences &differences, const QString &first,
              const QString &second);

// "character 0-31: level; mecha 4: durability, mobility; other bytes: 12":
// neighbouring slots that differ in the same fields share one range.
QString Summary(const SaveLayout::SaveDifferences &differences);

// "-" for a field past the end of the file.
QString Cell(const std::optional<int> &value);

} // namespace DiffText
