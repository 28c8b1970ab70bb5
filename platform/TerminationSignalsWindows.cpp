// Windows sends a window program no SIGTERM or SIGHUP: its end comes as the
// session's end, which the application object reports. Nothing is caught.
#include "platform/TerminationSignals.h"

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readSignals() {}
