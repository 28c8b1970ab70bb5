#pragma once
// The form of the old window framework, on a QDialog: it can be the main
// window or be shown modally. Geometry is spoken of as the outer rectangle,
// frame included; the placement mode decides where the first showing puts it.
#include <QDialog>
#include <QRect>
#include <QSize>

enum class TPosition { poDesigned, poScreenCenter };

class FormBase : public QDialog {
    Q_OBJECT
public:
    explicit FormBase(QWidget *owner = nullptr);

    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    // One coordinate of the outer rectangle each; a setter leaves the other
    // three. Positions hold within +-32767, sizes within all screens together.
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

    // Where poScreenCenter puts a window of this outer size on the primary
    // screen: (screen - window) / 2 in whole pixels, never below 0.
    static QPoint ScreenCentre(QSize outerSize);

protected:
    // The designed outer size, given once by the window's constructor.
    void SetDesignedOuterSize(QSize outerSize);

    // The creation and close handlers. Create() runs FormCreate inside the
    // guard and must be the last step of the most derived constructor.
    virtual void FormCreate() {}
    virtual void FormClose() {}
    void Create();

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public:
    void setVisible(bool visible) override;

private:
    QSize frameExtra() const;

    TPosition position_ = TPosition::poScreenCenter;
    bool shownOnce_ = false;
    QRect awaitedOuter_; // valid until the window manager's frame is known
};
