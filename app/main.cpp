// The entry: the help and the version, which need no display; then the
// single-instance guard before anything else, then the program. The exit
// code is 0 on every path.
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/InstanceGuard.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char *argv[])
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
    return RunKorvane(firstInstance, line, guard.Problem());
}
