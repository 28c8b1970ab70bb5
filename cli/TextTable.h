#pragma once
// A table of text for a terminal: columns padded to the widest cell as a
// terminal draws it (a full-width character such as 主 or １ takes two cells).
#include <QList>
#include <QString>
#include <QStringList>

class TextTable {
public:
    // One flag a column: true to align its cells to the right (numbers).
    explicit TextTable(QList<bool> rightAligned) : rightAligned_(std::move(rightAligned)) {}

    void AddRow(const QStringList &cells) { rows_.append(cells); }
    // Every row on a line of its own, columns two cells apart, no blanks at
    // the end of a line.
    QString Render() const;

private:
    QList<bool> rightAligned_;
    QList<QStringList> rows_;
};

// The cells a terminal gives text: two for a wide or full-width character.
int DisplayWidth(const QString &text);
