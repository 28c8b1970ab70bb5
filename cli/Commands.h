#pragma once
// The commands of korvane-cli, callable in process: show, set, export,
// import, diff, history and restore, with their messages and exit codes.
#include <QIODevice>
#include <QStringList>

#include <functional>

namespace CliExit {
inline constexpr int Done = 0;
// Bad usage or a value out of range, nothing written; for diff: the files differ.
inline constexpr int Usage = 1;
// A file could not be read or written, or changed meanwhile; the old file is whole.
inline constexpr int File = 2;
} // namespace CliExit

struct CliStreams {
    QIODevice *out = nullptr; // the result alone
    QIODevice *err = nullptr; // every message
    QIODevice *in = nullptr;  // what import reads for "-"
    // Runs after the file was read and just before it is written (tests play
    // the game writing meanwhile there).
    std::function<void()> beforeWrite;
};

// arguments as main gets them, the program's name first.
int RunCli(const QStringList &arguments, const CliStreams &streams);

// The tool's version line, "korvane-cli 1.0.0".
QString CliVersionLine();
