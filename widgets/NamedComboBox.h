#pragma once
// A drop-down list without an edit field that a screen reader hears by its
// own accessible name (its label's), with the picked item as its value. Qt
// names such a list by its value on Linux, and leaves the label a relation.
#include <QComboBox>

class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget *parent = nullptr);

protected:
    // With no edit field it has no menu of its own: the window's shows.
    void contextMenuEvent(QContextMenuEvent *event) override;
};
