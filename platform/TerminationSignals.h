#pragma once
// The requests to end that come from outside the windows as signals, each
// delivered as a Qt signal on the GUI thread, never inside a handler.
// Linux: SIGTERM (a shutdown, kill) and SIGHUP (the terminal or session went
// away), written by the handler into a pipe that a socket notifier reads.
// Windows: nothing is caught; a window program's end comes as the session's
// end, which the application object reports.
#include <QObject>

#include <memory>

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches both signals from now on; one object at a time. When they
    // cannot be caught, they keep ending the program as before.
    explicit TerminationSignals(QObject *parent = nullptr);
    // The signals end the program again, as before.
    ~TerminationSignals() override;

    bool Catching() const { return system_ != nullptr; }

signals:
    // signalNumber: SIGTERM or SIGHUP.
    void Received(int signalNumber);

private:
    // Each system's means of catching (the pipe's notifier on Linux),
    // defined in TerminationSignalsPosix.cpp and TerminationSignalsWindows.cpp;
    // none while nothing is caught.
    struct System;

    std::unique_ptr<System> system_;
};
