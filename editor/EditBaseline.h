#pragma once
// The edits model of an editor window, without any widget: the file as the
// window last read or wrote it (the baseline), the slot whose fields the
// controls show, and what the controls and the save image hold against it:
// which fields and slots differ, whether a write would change bytes, and the
// store of the shown slot's entries into the image.
#include "save/SaveLayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class SaveImage;

class EditBaseline {
public:
    // What one control of the shown slot holds: a box's text, or the entry
    // picked in the type list (-1: nothing picked, the file's byte stays).
    struct Entry {
        QString text;
        int picked = -1;
        bool box = false;

        static Entry Typed(const QString &text) { return {text, -1, true}; }
        static Entry Picked(int index) { return {QString(), index, false}; }
    };

    explicit EditBaseline(const SaveLayout::SlotTable &table);

    // The file as a successful load read it or a successful write left it.
    void Take(const QByteArray &file);
    // No load holds: the image may hold another file's bytes, and nothing
    // counts as an edit.
    void Forget();
    // True from a successful load until a failed one.
    bool Taken() const { return taken_; }
    const QByteArray &Bytes() const { return baseline_; }

    // The slot whose fields the controls show; the image holds every other.
    int ShownSlot() const { return shownSlot_; }
    void SetShownSlot(int slot) { shownSlot_ = slot; }

    // Whether the shown slot's field, its control holding entry, shows
    // another value than the file held: a box whose text is no integer, or
    // too large for its field, differs.
    bool FieldChanged(const SaveLayout::Field &field, const Entry &entry, const QByteArray &image) const;
    // One flag a slot: whether its tab shows a change. The shown slot by its
    // entries (one a field of the table, in its order), every other by the
    // image.
    QList<bool> ChangedSlots(const QByteArray &image, const QList<Entry> &entries) const;
    // True when a write now would put other bytes into the file than it held.
    bool WriteWouldChange(const QByteArray &image, const QList<Entry> &entries) const;

    // Whether storing value into the slot's field changes the image: not when
    // the image holds it already, wholly inside, so that a store of unchanged
    // fields never makes a short file longer.
    bool StoreChanges(const QByteArray &image, int slot, const SaveLayout::Field &field,
                      int value) const;
    // Stores the entries (one a field of the table, in its order) into the
    // slot, field by field, each only where it changes the image. A text that
    // is no integer raises ConversionError, the fields before it stored; a value
    // too large for its field stops the store there, never cut to its low
    // bits. The field that stopped it; nothing when every field was stored.
    std::optional<int> Store(SaveImage &image, int slot, const QList<Entry> &entries) const;

private:
    // Every byte but the shown slot's fields, against the file.
    bool differsOutsideShownSlot(const QByteArray &image) const;

    const SaveLayout::SlotTable &table_;
    QByteArray baseline_;
    bool taken_ = false;
    int shownSlot_ = 0;
};
