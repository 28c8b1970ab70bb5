#pragma once
// Watches the event loop of a start-up under measurement: the first time the
// loop is about to wait with a top-level window shown and exposed, it tells
// the measuring parent (SignalParent), then closes the windows so that the
// program ends the way it ends for a user.
#include <QObject>

class IdleProbe : public QObject {
    Q_OBJECT
public:
    // Needs the application object; watches its event dispatcher.
    IdleProbe();

private:
    void loopIdle();
    bool signalled_ = false;
};
