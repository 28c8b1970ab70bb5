#pragma once
// Stand-in for the Windows help engine: help file plus context number. An
// existing help file is handed to the desktop; otherwise, or when the desktop
// cannot open it, the program's own help window shows a short guide.
#include <QList>
#include <QString>

class QWidget;

struct HelpRequest {
    QString helpFile;
    int context = 0;
};

class HelpLayer {
public:
    static void SetHelpFile(const QString &path);
    // The short guide the program's own help window shows when the help file
    // cannot be opened (plain text).
    static void SetGuideText(const QString &text);
    static QString GuideText();
    // HELP_CONTEXT with the given context number, over the given window.
    static void HelpContext(int context, QWidget *parent = nullptr);

    // The test seam: while installed, requests are recorded and nothing opens.
    class Hook {
    public:
        static void Install();
        static void Remove();
        static QList<HelpRequest> Requests();
    };
};
