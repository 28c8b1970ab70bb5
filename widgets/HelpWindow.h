#pragma once
// The program's own help window: a short guide in plain text, shown when the
// help file cannot be opened. One at a time; asking again raises it.
#include <QDialog>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the guide over parent, naming the help file that was not found.
    static HelpWindow *ShowGuide(QWidget *parent, const QString &helpFile, const QString &guide);
    // The window now shown, or nullptr.
    static HelpWindow *Current();

    QString GuideText() const;

private:
    HelpWindow(QWidget *parent, const QString &helpFile, const QString &guide);

    QTextBrowser *text_ = nullptr;
};
