// The program's entry as app/main.cpp has it, step for step, with one idle
// probe added that tells the measuring parent when the selection window is
// shown and the event loop idle.
#include "IdleProbe.h"
#include "app/Startup.h"
#include "platform/InstanceGuard.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char *argv[])
{
    InstanceGuard guard;
    const bool firstInstance = guard.TryAcquire();
    const QString fileToOpen = FileToOpen(argc, argv);
    int programNameOnly = std::min(argc, 1);
    QApplication app(programNameOnly, argv);
    IdleProbe probe;
    return RunKorvane(firstInstance, fileToOpen);
}
