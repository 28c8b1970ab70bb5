// The help layer: the help file handed to the desktop, or the own guide.
#include "widgets/HelpLayer.h"

#include "widgets/HelpWindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

struct HelpState {
    QString helpFile;
    QString guide;
    bool hooked = false;
    QList<HelpRequest> requests;
};

HelpState &state()
{
    static HelpState s;
    return s;
}

} // namespace

void HelpLayer::SetHelpFile(const QString &path)
{
    state().helpFile = path;
}

void HelpLayer::SetGuideText(const QString &text)
{
    state().guide = text;
}

QString HelpLayer::GuideText()
{
    return state().guide;
}

void HelpLayer::HelpContext(int context, QWidget *parent)
{
    HelpState &s = state();
    if (s.hooked) {
        s.requests.append(HelpRequest{s.helpFile, context});
        return;
    }
    // No Windows help engine here: an existing file goes to the desktop, and
    // the program's own guide stands in for everything else. The guide has
    // one page, so the context leads to it whatever its number.
    if (!s.helpFile.isEmpty() && QFileInfo(s.helpFile).isFile()
        && QDesktopServices::openUrl(QUrl::fromLocalFile(s.helpFile)))
        return;
    HelpWindow::ShowGuide(parent, s.helpFile, s.guide);
}

void HelpLayer::Hook::Install()
{
    state().hooked = true;
    state().requests.clear();
}

void HelpLayer::Hook::Remove()
{
    state().hooked = false;
    state().requests.clear();
}

QList<HelpRequest> HelpLayer::Hook::Requests()
{
    return state().requests;
}
