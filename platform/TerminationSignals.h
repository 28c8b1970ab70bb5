#pragma once
// The requests to end that come from outside the windows as signals:
// SIGTERM (a shutdown, kill) and SIGHUP (the terminal or session went away).
// Each arrives as a Qt signal on the GUI thread, never inside a handler.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches both signals from now on; one object at a time. When they
    // cannot be caught, they keep ending the program as before.
    explicit TerminationSignals(QObject *parent = nullptr);
    // The signals end the program again, as before.
    ~TerminationSignals() override;

    bool Catching() const { return notifier_ != nullptr; }

signals:
    // signalNumber: SIGTERM or SIGHUP.
    void Received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *notifier_ = nullptr;
};
