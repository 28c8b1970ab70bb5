#pragma once
// The commands that write a save: set, import and restore.
#include "cli/CliCommand.h"

namespace WriteCommands {

// In the order the help lists them.
QList<CliCommand> List();

} // namespace WriteCommands
