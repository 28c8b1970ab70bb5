// The status bar's one panel.
#include "platform/StatusPanel.h"

#include <QFrame>
#include <QSizeGrip>
#include <QStatusBar>

namespace {
constexpr int kBarHeight = 19;
} // namespace

StatusPanel::StatusPanel(QStatusBar *bar, int width) : QLabel(bar), bar_(bar)
{
    setObjectName(QStringLiteral("StatusPanel0"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setGeometry(0, 2, width, kBarHeight - 2);
    setIndent(2);
    // A file name is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    if (auto *grip = bar->findChild<QSizeGrip *>())
        grip->raise();
}

void StatusPanel::PlaceBar()
{
    const QWidget *window = bar_->parentWidget();
    if (window != nullptr)
        bar_->setGeometry(0, window->height() - kBarHeight, window->width(), kBarHeight);
}
