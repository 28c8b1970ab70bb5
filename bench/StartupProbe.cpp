// The program's entry as app/main.cpp has it, step for step, with one idle
// probe added that tells the measuring parent when the selection window is
// shown and the event loop idle.
#include "IdleProbe.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/InstanceGuard.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char *argv[])
{
    const CommandLine line = CommandLine::Read(argc, argv);
    InstanceGuard guard;
    const bool firstInstance = line.request == CommandLine::Request::Run && guard.TryAcquire();
    if (const std::optional<int> code = EndsBeforeWindows(line, firstInstance, argv[0]))
        return *code;
    int programNameOnly = std::min(argc, 1);
    QApplication app(programNameOnly, argv);
    IdleProbe probe;
    return RunKorvane(firstInstance, line);
}
