#pragma once
// What the shell's completion offers for the next word of a korvane-cli
// command line, read from the command table: commands, options, tables,
// slots, fields and kept versions.
#include <QStringList>

namespace Completion {

// The words that may come after words (the command line so far, without the
// program's name and without the word being typed). A line "@file" asks the
// shell to offer file names too.
QStringList Candidates(const QStringList &words);

} // namespace Completion
