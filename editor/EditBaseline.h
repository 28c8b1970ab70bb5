#pragma once
// The edits model of an editor window, without any widget. It keeps the file
// as the window last read or wrote it (the baseline) and the slot whose fields
// the controls show, and it compares the controls and the save image with the
// baseline: which fields and slots differ, and whether a write would change
// bytes. It also stores the shown slot's entries into the image.
#include "save/SaveLayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class SaveImage;

class EditBaseline {
public:
    // Holds what one control of the shown slot shows: a box's text, or the
    // entry picked in the type list (-1 means nothing is picked, and the
    // file's byte stays).
    struct Entry {
        QString text;
        int picked = -1;
        bool box = false;

        static Entry Typed(const QString &text) { return {text, -1, true}; }
        static Entry Picked(int index) { return {QString(), index, false}; }
    };

    explicit EditBaseline(const SaveLayout::SlotTable &table);

    // Takes the file as a successful load read it or a successful write left it.
    void Take(const QByteArray &file);
    // Forgets the file when no load holds: the image may then hold another
    // file's bytes, and nothing counts as an edit.
    void Forget();
    // Returns true from a successful load until a failed one.
    bool Taken() const { return taken_; }
    const QByteArray &Bytes() const { return baseline_; }

    // Names the slot whose fields the controls show; the image holds every
    // other slot.
    int ShownSlot() const { return shownSlot_; }
    void SetShownSlot(int slot) { shownSlot_ = slot; }

    // Returns whether the shown slot's field, whose control holds entry,
    // shows another value than the file held. A box whose text is no
    // integer, or is too large for its field, differs.
    bool FieldChanged(const SaveLayout::Field &field, const Entry &entry, const QByteArray &image) const;
    // Returns one flag for each slot, telling whether its tab shows a change.
    // The shown slot is judged by its entries (one for each field of the
    // table, in its order), every other slot by the image.
    QList<bool> ChangedSlots(const QByteArray &image, const QList<Entry> &entries) const;
    // Returns true when a write now would put other bytes into the file than
    // it held.
    bool WriteWouldChange(const QByteArray &image, const QList<Entry> &entries) const;

    // Returns whether storing value into the slot's field changes the image.
    // It does not when the image already holds the value wholly inside, so
    // that a store of unchanged fields never makes a short file longer.
    bool StoreChanges(const QByteArray &image, int slot, const SaveLayout::Field &field,
                      int value) const;
    // Stores the entries (one for each field of the table, in its order) into
    // the slot, field by field, each only where it changes the image. A text
    // that is no integer raises ConversionError after the fields before it
    // were stored. A value too large for its field stops the store there; it
    // is never cut to its low bits. Returns the field that stopped the store,
    // or nothing when every field was stored.
    std::optional<int> Store(SaveImage &image, int slot, const QList<Entry> &entries) const;

private:
    // Compares every byte but the shown slot's fields with the file.
    bool differsOutsideShownSlot(const QByteArray &image) const;

    const SaveLayout::SlotTable &table_;
    QByteArray baseline_;
    bool taken_ = false;
    int shownSlot_ = 0;
};
