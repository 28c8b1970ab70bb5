#pragma once
// The program's own help window: a topic of the help file in plain text,
// under a note when the help file could not be read. One at a time; asking
// again raises it.
#include <QDialog>

class QLabel;
class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the text over parent, under the note unless that is empty.
    static HelpWindow *ShowGuide(QWidget *parent, const QString &note, const QString &text);
    // The window now shown, or nullptr.
    static HelpWindow *Current();

    QString GuideText() const;
    // The note above the text; empty when the help file was read.
    QString NoteText() const;

private:
    HelpWindow(QWidget *parent, const QString &note, const QString &text);

    QLabel *note_ = nullptr;
    QTextBrowser *text_ = nullptr;
};
