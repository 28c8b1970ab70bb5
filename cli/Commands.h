#pragma once
// The commands of korvane-cli, callable in process: show, set, export,
// import, diff, history, restore and help, with their messages and exit codes.
#include <QIODevice>
#include <QStringList>

#include <functional>

namespace Commands {

// The exit codes, the same for every command.
namespace Exit {
inline constexpr int kDone = 0;   // done; for diff: the files do not differ
inline constexpr int kDiffer = 1; // diff: the files differ
// Bad usage, a value out of range, bad or oversized JSON: nothing written.
inline constexpr int kUsage = 2;
// A file could not be read or written, or a write was refused: nothing written.
inline constexpr int kFile = 3;
} // namespace Exit

struct Streams {
    QIODevice *out = nullptr; // the result alone
    QIODevice *err = nullptr; // every message
    QIODevice *in = nullptr;  // what import reads for "-"
    // The file layer's texts: the program's Japanese ones, or English ones
    // with the system's reason.
    bool japanese = false;
    // Columns the help is wrapped to.
    int width = 80;
    // Runs after the file was read and just before it is written (tests play
    // the game writing meanwhile there).
    std::function<void()> beforeWrite;
};

// arguments as main gets them, the program's name first.
int Run(const QStringList &arguments, const Streams &streams);

// The tool's name as a user types it, "korvane-cli".
QString Program();

// The tool's version line, "korvane-cli 1.0.0".
QString VersionLine();

} // namespace Commands
