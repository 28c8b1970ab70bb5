#pragma once
// The commands that write a save: set, import and restore.
#include "cli/CliCommand.h"

namespace WriteCommands {

CliCommand Set();
CliCommand Import();
CliCommand Restore();

} // namespace WriteCommands
