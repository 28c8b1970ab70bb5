// The old framework's form on a QDialog: outer rectangle and placement modes.
#include "widgets/FormBase.h"

#include "widgets/MessageLayer.h"
#include "widgets/NativePlacement.h"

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

void FormBase::completeCreation()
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
    return NativePlacement::Frame(*this);
}

int FormBase::Top() const
{
    return NativePlacement::OuterRect(*this).top();
}
int FormBase::Left() const
{
    return NativePlacement::OuterRect(*this).left();
}
int FormBase::Width() const
{
    return NativePlacement::OuterRect(*this).width();
}
int FormBase::Height() const
{
    return NativePlacement::OuterRect(*this).height();
}

namespace {

// A placement comes from a file anybody can edit. Positions off the screen
// are kept, but only as far as a window system can place a window at all;
// a window larger than every screen together could not be used, and one of
// 2^31 pixels cannot even be painted.
constexpr int kFarthestPosition = 32767;

int BoundedPosition(int position)
{
    return std::clamp(position, -kFarthestPosition, kFarthestPosition);
}

QSize LargestWindow()
{
    const QSize largest = NativePlacement::LargestWindow();
    return largest.isValid() ? largest : QSize(kFarthestPosition, kFarthestPosition);
}

QSize Scaled(QSize size, qreal scale)
{
    return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

} // namespace

void FormBase::SetTop(int top)
{
    QRect outer = NativePlacement::OuterRect(*this);
    outer.moveTop(BoundedPosition(top));
    NativePlacement::Place(*this, outer);
}
void FormBase::SetLeft(int left)
{
    QRect outer = NativePlacement::OuterRect(*this);
    outer.moveLeft(BoundedPosition(left));
    NativePlacement::Place(*this, outer);
}

void FormBase::SetWidth(int width)
{
    widthGiven_ = true;
    QRect outer = NativePlacement::OuterRect(*this);
    outer.setWidth(std::clamp(width, 0, std::max(LargestWindow().width(), minimumWidth())));
    NativePlacement::Place(*this, outer);
}

void FormBase::SetHeight(int height)
{
    heightGiven_ = true;
    QRect outer = NativePlacement::OuterRect(*this);
    outer.setHeight(std::clamp(height, 0, std::max(LargestWindow().height(), minimumHeight())));
    NativePlacement::Place(*this, outer);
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
    // The designed sizes hold at 96 dpi; at another scaling the client grows
    // with it and the frame is the one the system draws at that scaling.
    const qreal scale = NativePlacement::Scale(*this);
    if (designedDialog_.isValid())
        return Scaled(designedDialog_, scale) + frame;
    if (designedOuter_.isValid())
        return Scaled(designedOuter_ - NativePlacement::DesignFrame(*this), scale) + frame;
    return Scaled(size(), scale) + frame;
}

bool FormBase::Reachable(const QRect &outer)
{
    // The strip the user takes the window by: 40 x 20 px along its outer top
    // edge (all of the edge when narrower), wholly on one screen's usable area.
    const int stripWidth = std::min(kGripWidth, outer.width());
    if (stripWidth < 1)
        return false;
    const QList<QRect> areas = NativePlacement::UsableAreas();
    return std::any_of(areas.cbegin(), areas.cend(), [&](const QRect &area) {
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
    const QRect area = NativePlacement::PrimaryUsableArea();
    if (area.isEmpty())
        return outer;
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
    const QSize controls = Scaled(controlsExtent_, NativePlacement::Scale(*this));
    outer.setSize(HoldingSize(outer.size(), frame, controls, designed));
    // A stored place where the window could not be reached is not used.
    if (position_ == WindowPosition::Designed)
        outer = ReachablePlacement(outer, designed);
    return outer;
}

QRect FormBase::PlacementRect() const
{
    if (isMinimized() && !isMaximized())
        return NativePlacement::RestoredOuterRect(*this);
    return NativePlacement::OuterRect(*this);
}

QPoint FormBase::ScreenCentre(QSize outerSize)
{
    const QRect area = NativePlacement::PrimaryScreen();
    if (area.isEmpty())
        return {0, 0};
    const int left = std::max(0, (area.width() - outerSize.width()) / 2);
    const int top = std::max(0, (area.height() - outerSize.height()) / 2);
    return area.topLeft() + QPoint(left, top);
}

void FormBase::setVisible(bool visible)
{
    QRect placed;
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        // Until the native window exists its frame is unknown, so sizes given
        // so far counted the frame as nothing. Keep the outer rectangle they
        // meant now that the frame is known.
        QRect given = frameGeometry();
        resize(openingRect(given, QSize(0, 0)).size());
        create();
        const QSize extra = frameExtra();
        // A size not given is the designed one, at the scaling shown at.
        const QSize designed = designedOuter(extra);
        if (!widthGiven_)
            given.setWidth(designed.width());
        if (!heightGiven_)
            given.setHeight(designed.height());
        placed = openingRect(given, extra);
        if (position_ == WindowPosition::ScreenCentre)
            placed.moveTopLeft(ScreenCentre(placed.size()));
        NativePlacement::Place(*this, placed);
        // Placed before the first show, the window is not centred over its
        // owner by QDialog: the placement mode alone decides.
        setAttribute(Qt::WA_Moved);
        if (designedDialog_.isValid())
            setFixedSize(size());
        if (extra == QSize(0, 0))
            awaitedOuter_ = placed; // a window manager may frame it later
    }
    QDialog::setVisible(visible);
    // Showing may move a native window by Qt's own idea of its place.
    if (placed.isValid() && awaitedOuter_.isNull() && NativePlacement::OuterRect(*this) != placed)
        NativePlacement::Place(*this, placed);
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
