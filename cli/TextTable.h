#pragma once
// A table of text for a terminal: columns padded to the widest cell as a
// terminal draws it (a full-width character such as 主 or １ takes two cells).
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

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

// text in lines of at most width cells, broken at blanks (a word longer
// than a line stands alone), every line after the first indented by indent
// cells; the first line goes on from firstColumn of a line already begun.
// Ends without a newline.
QString Wrapped(const QString &text, int width, int indent = 0, int firstColumn = 0);

// Terms and their descriptions in two columns, "  TERM  description", the
// descriptions wrapped to width and lined up after the longest term.
QString DefinitionList(const QList<std::pair<QString, QString>> &rows, int width);
