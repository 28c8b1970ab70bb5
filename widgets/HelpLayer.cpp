// The help layer: the help file, or its built-in copy, in the own help window.
#include "widgets/HelpLayer.h"

#include "widgets/HelpFile.h"
#include "widgets/HelpWindow.h"

#include <optional>

namespace {

struct HelpState {
    QString helpFile;
    QString builtInGuide;
    std::function<QMap<QString, QString>()> facts;
    bool hooked = false;
    QList<HelpRequest> requests;
};

HelpState &State()
{
    static HelpState s;
    return s;
}

QMap<QString, QString> FactsNow()
{
    const HelpState &s = State();
    return s.facts ? s.facts() : QMap<QString, QString>();
}

// What the window shows for a context: the note above the text (empty when
// the help file was read) and the topic with its facts filled in.
struct Shown {
    QString note;
    QString text;
};

Shown ShownFor(int context)
{
    const HelpState &s = State();
    if (!s.helpFile.isEmpty()) {
        if (const std::optional<HelpFile> file = HelpFile::Read(s.helpFile))
            return {QString(), HelpFile::Filled(file->Topic(context), FactsNow())};
    }
    Shown shown;
    shown.note = s.helpFile.isEmpty()
                     ? QStringLiteral("ヘルプファイルが設定されていません。")
                     : QStringLiteral("ヘルプファイル「%1」を開けないため、簡単な説明を表示しています。")
                           .arg(s.helpFile);
    const std::optional<HelpFile> builtIn =
        s.builtInGuide.isEmpty() ? std::nullopt : HelpFile::Read(s.builtInGuide);
    shown.text = builtIn ? HelpFile::Filled(builtIn->Topic(context), FactsNow())
                         : QStringLiteral("説明はありません。");
    return shown;
}

} // namespace

void HelpLayer::SetHelpFile(const QString &path)
{
    State().helpFile = path;
}

void HelpLayer::SetBuiltInGuide(const QString &path)
{
    State().builtInGuide = path;
}

void HelpLayer::SetFacts(std::function<QMap<QString, QString>()> facts)
{
    State().facts = std::move(facts);
}

QString HelpLayer::GuideText(int context)
{
    return ShownFor(context).text;
}

void HelpLayer::HelpContext(int context, QWidget *parent)
{
    HelpState &s = State();
    if (s.hooked) {
        s.requests.append(HelpRequest{s.helpFile, context});
        return;
    }
    // No system opens a WinHelp file today, so the help file is never handed
    // to the desktop: the own window reads it.
    const Shown shown = ShownFor(context);
    HelpWindow::ShowGuide(parent, shown.note, shown.text);
}

void HelpLayer::Hook::Install()
{
    State().hooked = true;
    State().requests.clear();
}

void HelpLayer::Hook::Remove()
{
    State().hooked = false;
    State().requests.clear();
}

QList<HelpRequest> HelpLayer::Hook::Requests()
{
    return State().requests;
}
