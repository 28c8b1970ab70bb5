// The program's entry.
#include "app/KorvaneMain.h"

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/InstanceGuard.h"

#include <QApplication>

#include <algorithm>

int KorvaneMain(int argc, char *argv[], const std::function<void()> &applicationMade)
{
    // The one argument read is the file to open; Qt's own options are not taken.
    const CommandLine line = CommandLine::Read(argc, argv);
    // The kernel holds the guard until this process ends, however it ends.
    InstanceGuard guard;
    const bool firstInstance = line.request == CommandLine::Request::Run && guard.TryAcquire();
    if (const std::optional<int> code = EndsBeforeWindows(line, firstInstance, argv[0]))
        return *code;
    int programNameOnly = std::min(argc, 1);
    QApplication app(programNameOnly, argv);
    if (applicationMade)
        applicationMade();
    return RunKorvane(firstInstance, line, guard.Problem());
}
