#pragma once
// The commands that only read: show, export, diff and history.
#include "cli/CliCommand.h"

namespace ReadCommands {

CliCommand Show();
CliCommand Export();
CliCommand Diff();
CliCommand History();

} // namespace ReadCommands
