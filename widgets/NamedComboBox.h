#pragma once
// A drop-down list without an edit field that a screen reader hears by its
// own accessible name (its label's), with the picked item as its value: as
// the value, the text and the selected item of its items' view, open or
// closed, and nothing for a list that shows no item. Qt names such a list by
// its value on Linux, and leaves the label a relation.
#include <QComboBox>

class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget *parent = nullptr);

    // The open list of items is named as the list itself is.
    void showPopup() override;
    // An item only highlighted in the open list goes back to the shown one.
    void hidePopup() override;

protected:
    // With no edit field it has no menu of its own: the window's shows.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void markCurrentItem();
};
