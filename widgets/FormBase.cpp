// The old framework's form on a QDialog: outer rectangle and placement modes.
#include "widgets/FormBase.h"

#include "widgets/MessageLayer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

FormBase::FormBase(Creation /*creation*/, QWidget *owner) : QDialog(owner)
{
    // Every form is a window of its own, never a sheet drawn over its owner.
    setWindowFlag(Qt::Window, true);
}

void FormBase::NoteDesignedControls()
{
    QRect extent;
    for (const QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow())
            extent = extent.united(control->geometry());
    }
    controlsExtent_ = QSize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

void FormBase::Create()
{
    if (!controlsExtent_.isValid())
        NoteDesignedControls();
    Guarded([this] { FormCreate(); });
}

void FormBase::StoreAtEnd()
{
    try {
        FormClose();
    } catch (...) {
        // Nobody is left to be told: the program is ending.
    }
}

QSize FormBase::frameExtra() const
{
    return frameGeometry().size() - geometry().size();
}

int FormBase::Top() const
{
    return frameGeometry().top();
}
int FormBase::Left() const
{
    return frameGeometry().left();
}
int FormBase::Width() const
{
    return frameGeometry().width();
}
int FormBase::Height() const
{
    return frameGeometry().height();
}

namespace {

// A placement comes from a file anybody can edit. Positions off the screen
// are kept, but only as far as a window system can place a window at all;
// a window larger than every screen together could not be used, and one of
// 2^31 pixels cannot even be painted.
constexpr int kFarthestPosition = 32767;

int boundedPosition(int position)
{
    return std::clamp(position, -kFarthestPosition, kFarthestPosition);
}

QSize largestWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualSize() : QSize(kFarthestPosition, kFarthestPosition);
}

} // namespace

void FormBase::SetTop(int top)
{
    move(pos().x(), boundedPosition(top));
}
void FormBase::SetLeft(int left)
{
    move(boundedPosition(left), pos().y());
}

void FormBase::SetWidth(int width)
{
    widthGiven_ = true;
    width = std::clamp(width, 0, std::max(largestWindow().width(), minimumWidth()));
    resize(std::max(0, width - frameExtra().width()), size().height());
}

void FormBase::SetHeight(int height)
{
    heightGiven_ = true;
    height = std::clamp(height, 0, std::max(largestWindow().height(), minimumHeight()));
    resize(size().width(), std::max(0, height - frameExtra().height()));
}

void FormBase::SetDesignedOuterSize(QSize outerSize)
{
    designedOuter_ = outerSize;
    resize(outerSize - frameExtra());
}

void FormBase::SetDesignedDialogSize(QSize clientSize)
{
    designedDialog_ = clientSize;
    resize(clientSize);
}

QSize FormBase::designedOuter(QSize frame) const
{
    if (designedDialog_.isValid())
        return designedDialog_ + frame;
    return designedOuter_.isValid() ? designedOuter_ : size() + frame;
}

bool FormBase::Reachable(const QRect &outer)
{
    // The strip the user takes the window by: 40 x 20 px along its outer top
    // edge (all of the edge when narrower), wholly on one screen's usable area.
    const int stripWidth = std::min(kGripWidth, outer.width());
    if (stripWidth < 1)
        return false;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QScreen *screen) {
        const QRect area = screen->availableGeometry();
        const int from = std::max(outer.left(), area.left());
        const int to = std::min(outer.left() + outer.width(), area.left() + area.width());
        return to - from >= stripWidth && outer.top() >= area.top()
               && outer.top() + kGripHeight <= area.top() + area.height();
    });
}

QRect FormBase::ReachablePlacement(const QRect &outer, QSize designed)
{
    if (Reachable(outer))
        return outer;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return outer;
    const QRect area = screen->availableGeometry();
    QSize size = outer.size();
    if (size.width() < 1 || size.width() > area.width())
        size.setWidth(designed.width());
    if (size.height() < 1 || size.height() > area.height())
        size.setHeight(designed.height());
    const int left = std::max(0, (area.width() - size.width()) / 2);
    const int top = std::max(0, (area.height() - size.height()) / 2);
    return QRect(area.topLeft() + QPoint(left, top), size);
}

QSize FormBase::HoldingSize(QSize outer, QSize frame, QSize controls, QSize designed)
{
    const QSize least = controls.expandedTo(QSize(1, 1)) + frame;
    return QSize(outer.width() < least.width() ? designed.width() : outer.width(),
                 outer.height() < least.height() ? designed.height() : outer.height());
}

QRect FormBase::openingRect(QRect outer, QSize frame) const
{
    // A stored size comes from a file anybody can edit: one in which the
    // controls do not fit, 0 included, would give a window nobody sees.
    const QSize designed = designedOuter(frame);
    outer.setSize(HoldingSize(outer.size(), frame, controlsExtent_, designed));
    // A stored place where the window could not be reached is not used.
    if (position_ == TPosition::poDesigned)
        outer = ReachablePlacement(outer, designed);
    return outer;
}

QRect FormBase::PlacementRect() const
{
    if (isMinimized() && !isMaximized()) {
        const QSize extra = frameExtra();
        const QRect normal = normalGeometry();
        const QRect frame = frameGeometry();
        const QPoint clientOffset = geometry().topLeft() - frame.topLeft();
        return QRect(normal.topLeft() - clientOffset, normal.size() + extra);
    }
    return frameGeometry();
}

QPoint FormBase::ScreenCentre(QSize outerSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {0, 0};
    const QRect area = screen->geometry();
    const int left = std::max(0, (area.width() - outerSize.width()) / 2);
    const int top = std::max(0, (area.height() - outerSize.height()) / 2);
    return area.topLeft() + QPoint(left, top);
}

void FormBase::setVisible(bool visible)
{
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        // Until the native window exists its frame is unknown, so sizes given
        // so far counted the frame as nothing. Keep the outer rectangle they
        // meant now that the frame is known.
        QRect given = frameGeometry();
        resize(openingRect(given, QSize(0, 0)).size());
        create();
        const QSize extra = frameExtra();
        // A dialog's designed size is its client's: the frame comes on top.
        if (designedDialog_.isValid() && !widthGiven_)
            given.setWidth(designedDialog_.width() + extra.width());
        if (designedDialog_.isValid() && !heightGiven_)
            given.setHeight(designedDialog_.height() + extra.height());
        const QRect outer = openingRect(given, extra);
        resize(outer.size() - extra);
        if (designedDialog_.isValid())
            setFixedSize(size());
        // Moving before the first show also keeps QDialog from centring the
        // window over its owner: the placement mode alone decides.
        // Centred as it now is: a window of fixed size keeps its client and
        // grows by the frame instead.
        const QPoint topLeft =
            position_ == TPosition::poScreenCenter ? ScreenCentre(size() + extra) : outer.topLeft();
        move(topLeft);
        if (extra == QSize(0, 0))
            awaitedOuter_ = QRect(topLeft, outer.size()); // a window manager may frame it later
    }
    QDialog::setVisible(visible);
}

bool FormBase::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A window manager frames the window only after it is mapped. Once that
    // frame is known, the client shrinks by it, so the outer rectangle stays
    // the one designed or restored and never grows from one opening to the next.
    // The frame then goes where the window was meant to be.
    if (awaitedOuter_.isValid()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate: {
            const QSize extra = frameExtra();
            if (extra != QSize(0, 0)) {
                const QRect outer = awaitedOuter_;
                awaitedOuter_ = QRect();
                if (windowState() == Qt::WindowNoState) {
                    resize(outer.size() - extra);
                    move(outer.topLeft());
                }
            }
            break;
        }
        default: break;
        }
    }
    return handled;
}

void FormBase::closeEvent(QCloseEvent *event)
{
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void FormBase::keyPressEvent(QKeyEvent *event)
{
    // No form has a cancel button: Esc closes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    // No form has a default button either: Enter, the keypad's included,
    // presses the focused push button and nothing else, as on the old platform.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (button != nullptr && button->window() == this && button->isEnabled() && button->isVisible())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
