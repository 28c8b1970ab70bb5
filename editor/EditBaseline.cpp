// The edits model finds what differs from the file as the window last knew it.
#include "editor/EditBaseline.h"

#include "platform/IntegerConversion.h"
#include "save/SaveImage.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Keeps a copy of the file's bytes and judges edits against it. The shown slot is judged by its
// controls' entries, since its bytes in the image may be behind them until Store runs; everything
// else is judged by the image itself. Without a taken baseline, no comparison with it reports a
// change. The table is held by reference, so it must outlive this object.
EditBaseline::EditBaseline(const SaveLayout::SlotTable &table) : table_(table) {}

void EditBaseline::Take(const QByteArray &file)
{
    baseline_ = file;
    // The flag is separate because an empty array could also be the baseline of an empty file.
    taken_ = true;
}

void EditBaseline::Forget()
{
    baseline_ = QByteArray();
    taken_ = false;
}

bool EditBaseline::FieldChanged(const SaveLayout::Field &field, const Entry &entry,
                                const QByteArray &image) const
{
    if (!taken_)
        return false;
    const int before = SaveLayout::ReadField(baseline_, table_, shownSlot_, field).value;
    if (!entry.box) {
        // With nothing picked, the image's own value counts, so a list can still differ after an
        // earlier version replaced the image.
        const int after = entry.picked >= 0
                              ? entry.picked
                              : SaveLayout::ReadField(image, table_, shownSlot_, field).value;
        return after != before;
    }
    const std::optional<qint32> value = TryStrToInt(entry.text);
    // Text that cannot be stored counts as changed too: with a WidthMaximum of 255, "300" differs
    // whatever the file held.
    return !value || *value < 0 || *value > field.WidthMaximum() || *value != before;
}

QList<bool> EditBaseline::ChangedSlots(const QByteArray &image, const QList<Entry> &entries) const
{
    QList<bool> changed(SaveLayout::kSlotCount, false);
    if (!taken_)
        return changed;
    for (int slot = 0; slot < SaveLayout::kSlotCount; ++slot) {
        for (int i = 0; i < table_.fields.size(); ++i) {
            const SaveLayout::Field &field = table_.fields[i];
            // A missing entry becomes a default one, neither box nor picked, and so falls back to
            // the image.
            if (slot == shownSlot_ ? FieldChanged(field, entries.value(i), image)
                                   : SaveLayout::ReadField(image, table_, slot, field).value
                                         != SaveLayout::ReadField(baseline_, table_, slot, field).value)
                changed[slot] = true;
        }
    }
    return changed;
}

bool EditBaseline::WriteWouldChange(const QByteArray &image, const QList<Entry> &entries) const
{
    if (!taken_)
        return false;
    for (int i = 0; i < table_.fields.size(); ++i) {
        if (FieldChanged(table_.fields[i], entries.value(i), image))
            return true;
    }
    // Catches edits stored when the user left another tab, and bytes that belong to no field.
    return differsOutsideShownSlot(image);
}

bool EditBaseline::StoreChanges(const QByteArray &image, int slot, const SaveLayout::Field &field,
                                int value) const
{
    const SaveLayout::FieldRead now = SaveLayout::ReadField(image, table_, slot, field);
    // A field not wholly in the file is stored even when the value read equals the new one.
    return !now.inFile || now.value != value;
}

std::optional<int> EditBaseline::Store(SaveImage &image, int slot, const QList<Entry> &entries) const
{
    // A slot without a record stores nothing, yet the caller sees the same result as for a full
    // store.
    if (!table_.RecordBase(slot))
        return std::nullopt;
    for (int i = 0; i < table_.fields.size() && i < entries.size(); ++i) {
        const SaveLayout::Field &field = table_.fields[i];
        const Entry &entry = entries[i];
        if (!entry.box && entry.picked < 0)
            continue;
        const qint32 value = entry.box ? StrToInt(entry.text) : entry.picked;
        // The limit is the field's width, not the entryMaximum of CheckRange. Fields before i stay
        // stored.
        if (value < 0 || value > field.WidthMaximum())
            return i;
        if (StoreChanges(image.Bytes(), slot, field, value))
            SaveLayout::WriteField(image, table_, slot, field, value);
    }
    return std::nullopt;
}

// Leaves the shown slot's fields to the controls to decide. Zero bytes that
// stores of fields past the end of a short file added are no change of the
// user's.
bool EditBaseline::differsOutsideShownSlot(const QByteArray &image) const
{
    // With a 100-byte baseline and fields ending at 120, an image of 99 or 121 bytes differs by
    // size alone.
    if (image.size() < baseline_.size()
        || image.size() > std::max<qint64>(baseline_.size(), table_.EndOfLastField()))
        return true;
    QList<std::pair<qint64, qint64>> skipped;
    if (const std::optional<qint32> base = table_.RecordBase(shownSlot_)) {
        for (const SaveLayout::Field &field : table_.fields)
            skipped.append({*base + field.position, *base + field.position + field.width});
    }
    // The walk below needs ascending ranges, whatever order the table lists its fields in.
    std::sort(skipped.begin(), skipped.end());
    // This empty range at the end makes the loop compare the bytes after the last field too.
    skipped.append({image.size(), image.size()});
    qint64 from = 0;
    for (const auto &[skipFrom, skipTo] : skipped) {
        const qint64 to = std::clamp<qint64>(skipFrom, from, image.size());
        // Splits the gap where the baseline ends. With 100 baseline bytes, from at 90 and a field
        // at 110, bytes 90 to 99 are compared and 100 to 109 must be zero.
        const qint64 common = std::clamp<qint64>(baseline_.size(), from, to);
        const size_t length = size_t(common - from);
        if (length > 0
            && std::memcmp(image.constData() + from, baseline_.constData() + from, length) != 0)
            return true;
        for (qint64 i = common; i < to; ++i) {
            if (image.at(i) != 0)
                return true;
        }
        // Never steps back when ranges overlap, nor past the image's end, which would give the
        // next clamp reversed bounds.
        from = std::max(from, std::min<qint64>(skipTo, image.size()));
    }
    return false;
}
