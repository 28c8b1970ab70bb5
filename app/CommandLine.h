#pragma once
// What a start asks for on its command line: the help, the version, or a run
// with the file to open. Read before any application object exists, so that
// the help and the version need no display.
#include <QString>

class CommandLine {
public:
    enum class Request { Run, Help, Version };

    // argv[1] alone is looked at: --help or -h, --version, or the file; further
    // arguments are ignored, and any other argument, one that starts with a
    // "-" included, names a file as before.
    static CommandLine Read(int argc, char *argv[]);

    Request request = Request::Run;
    // The file to open, made absolute against the current folder; a file: URL
    // stands for its local path. Empty when the start names no file.
    QString file;
    // The message for an argument that names no file on this computer (an
    // http:// address, a file: URL of another host); file is then empty.
    QString refusal;

    // The texts --help and --version print: Japanese under a Japanese locale,
    // else English.
    static QString HelpText();
    static QString VersionText();
    // The line for a start without a display, in the locale's language.
    static QString NoDisplayText();
};
