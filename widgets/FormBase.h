#pragma once
// The form of the old window framework, on a QDialog: it can be the main
// window or be shown modally. Geometry is spoken of as the outer rectangle,
// frame included; the placement mode decides where the first showing puts it.
#include <QDialog>
#include <QRect>
#include <QSize>

enum class WindowPosition { Designed, ScreenCentre };

template <class Form>
class CreatedForm;

class FormBase : public QDialog {
    Q_OBJECT
public:
    // Only CreatedForm makes one, so every form is made through it, and its
    // creation handler runs once the most derived constructor is done.
    class Creation {
        Creation() = default;
        template <class Form>
        friend class CreatedForm;
    };

    explicit FormBase(Creation creation, QWidget *owner = nullptr);

    WindowPosition Position() const { return position_; }
    void SetPosition(WindowPosition position) { position_ = position; }

    // One coordinate of the outer rectangle each, in the system's screen
    // pixels (NativePlacement); a setter leaves the other three. Positions
    // hold within +-32767, sizes within all screens together.
    int Top() const;
    int Left() const;
    int Width() const;
    int Height() const;
    void SetTop(int top);
    void SetLeft(int left);
    void SetWidth(int width);
    void SetHeight(int height);

    // The rectangle a placement store keeps: the current outer rectangle, the
    // maximised one while maximised, the restored one while minimised.
    QRect PlacementRect() const;

    // The close handler's work (the placement store) for a program that ends
    // without closing its windows; a failure is not reported then.
    void StoreAtEnd();

    // Where ScreenCentre puts a window of this outer size on the primary
    // screen: (screen - window) / 2 in whole pixels, never below 0.
    static QPoint ScreenCentre(QSize outerSize);

    // Whether the user can take a window of this outer rectangle by its top
    // edge: a strip of 40 x 20 px there lies on the usable area of a screen.
    static bool Reachable(const QRect &outer);
    // Where a restored window opens: where it was stored when reachable;
    // otherwise centred on the primary screen's usable area, where a size
    // below 1 px or beyond that area becomes the designed one.
    static QRect ReachablePlacement(const QRect &outer, QSize designed);
    // The outer size a window opens at: each dimension in which a client area
    // of the outer size less the frame cannot hold the controls (nor 1 px)
    // becomes the designed one.
    static QSize HoldingSize(QSize outer, QSize frame, QSize controls, QSize designed);
    static constexpr int kGripWidth = 40;
    static constexpr int kGripHeight = 20;

    // The client size that holds the rectangle of every control the window
    // has when it is made.
    QSize ControlsExtent() const { return controlsExtent_; }

protected:
    // The designed outer size, given once by the window's constructor.
    void SetDesignedOuterSize(QSize outerSize);
    // For a dialog frame instead: the designed client size; the size the
    // first showing gives the window is then fixed.
    void SetDesignedDialogSize(QSize clientSize);
    // Takes the controls' rectangles as the window definition gives them, for
    // a window whose constructor then moves a control along its edges. The
    // creation takes them otherwise.
    void NoteDesignedControls();

    // The creation and close handlers. FormCreate runs inside the guard once
    // the most derived constructor is done.
    virtual void FormCreate() {}
    virtual void FormClose() {}

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public:
    void setVisible(bool visible) override;

private:
    template <class Form>
    friend class CreatedForm;
    void completeCreation();

    QSize frameExtra() const;
    QSize designedOuter(QSize frame) const;
    QRect openingRect(QRect outer, QSize frame) const;

    WindowPosition position_ = WindowPosition::ScreenCentre;
    QSize designedOuter_;
    QSize designedDialog_;
    QSize controlsExtent_{-1, -1};
    bool widthGiven_ = false;
    bool heightGiven_ = false;
    bool shownOnce_ = false;
    QRect awaitedOuter_; // valid until the window manager's frame is known
};
