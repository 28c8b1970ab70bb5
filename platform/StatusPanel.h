#pragma once
// The old framework's status bar with one panel: a sunken text of a fixed
// width at the bar's left, wider than the bar may be, on a bar that lies
// along the bottom of its window at the designed height.
#include <QLabel>

class QStatusBar;

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    // The bar's first panel, width pixels wide.
    StatusPanel(QStatusBar *bar, int width);

    // Puts the bar along the bottom of its window, as wide as the window;
    // the window calls it whenever its size changes.
    void PlaceBar();

private:
    QStatusBar *bar_;
};
