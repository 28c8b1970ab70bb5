// The entry: takes the single-instance guard before anything else, then runs
// the program. The exit code is 0 on every path.
#include "app/Startup.h"
#include "platform/InstanceGuard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The kernel holds the guard until this process ends, however it ends.
    InstanceGuard guard;
    const bool firstInstance = guard.TryAcquire();
    QApplication app(argc, argv);
    return RunKorvane(firstInstance);
}
