#pragma once
// The commands that only read: show, export, diff and history.
#include "cli/CliCommand.h"

namespace ReadCommands {

// In the order the help lists them.
QList<CliCommand> List();

} // namespace ReadCommands
