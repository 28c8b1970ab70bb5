#pragma once
// Stand-in for the Windows help engine: help file plus context number. The
// help file, in the help layer's own format (HelpFile), is shown in the
// program's own help window with its live facts filled in; when it is missing
// or unreadable, the window says so and shows the built-in copy instead.
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class QWidget;

struct HelpRequest {
    QString helpFile;
    int context = 0;
};

class HelpLayer {
public:
    static void SetHelpFile(const QString &path);
    // The copy of the help file compiled into the program (a resource path),
    // shown when the help file cannot be read.
    static void SetBuiltInGuide(const QString &path);
    // The live facts the topics name ("{name}"), asked for whenever a topic
    // is shown, since they may change while the program runs.
    static void SetFacts(std::function<QMap<QString, QString>()> facts);
    // The topic of that context as the help window would show it now, from
    // the help file or, when that cannot be read, from the built-in copy.
    static QString GuideText(int context = 1);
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
