// The status bar's one panel.
#include "platform/StatusPanel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QSizeGrip>
#include <QStatusBar>

#include <algorithm>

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
    elide();
}

void StatusPanel::SetFullText(const QString &text)
{
    fullText_ = text;
    setToolTip(text);
    setAccessibleDescription(text);
    elide();
}

int StatusPanel::VisibleTextWidth() const
{
    // The bar cuts the panel at its right end, and the size grip covers
    // the bar's corner.
    int right = std::min(x() + width(), bar_->width());
    // (Its place is laid out later than the bar's size changes.)
    if (const auto *grip = bar_->findChild<QSizeGrip *>(); grip != nullptr && grip->isVisibleTo(bar_))
        right = std::min(right, bar_->width() - std::max(grip->width(), grip->sizeHint().width()));
    const int margins = 2 * frameWidth() + 2 * indent();
    return std::max(0, right - x() - margins);
}

void StatusPanel::elide()
{
    const QString shown = fontMetrics().elidedText(fullText_, Qt::ElideMiddle, VisibleTextWidth());
    if (shown != text())
        setText(shown);
}
