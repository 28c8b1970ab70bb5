// The entry: takes the single-instance guard before anything else, then runs
// the program. The exit code is 0 on every path.
#include "app/Startup.h"
#include "platform/InstanceGuard.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char *argv[])
{
    // The kernel holds the guard until this process ends, however it ends.
    InstanceGuard guard;
    const bool firstInstance = guard.TryAcquire();
    // The one argument read is the file to open; Qt's own options are not taken.
    const QString fileToOpen = FileToOpen(argc, argv);
    int programNameOnly = std::min(argc, 1);
    QApplication app(programNameOnly, argv);
    return RunKorvane(firstInstance, fileToOpen, guard.Problem());
}
