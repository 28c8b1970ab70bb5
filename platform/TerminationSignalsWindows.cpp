// Windows sends a window program no SIGTERM or SIGHUP: its end comes as the
// session's end, which the application object reports. Nothing is caught.
#include "platform/TerminationSignals.h"

// Nothing to hold: no signal is caught.
struct TerminationSignals::System {};

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;
