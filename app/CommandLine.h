#pragma once
// What a start asks for on its command line: the help, the version, or a run
// with the file to open. Read before any application object exists, so that
// the help and the version need no display.
#include <QString>
#include <QStringList>

class CommandLine {
public:
    enum class Request { Run, Help, Version };

    // The first argument alone is looked at (on Windows as the wide command
    // line holds it): --help or -h, --version, or the file; further
    // arguments are ignored, and any other argument, one that starts with a
    // "-" included, names a file as before.
    static CommandLine Read(int argc, char *argv[]);
    // The same for the arguments as the system holds them, the program first.
    static CommandLine Read(const QStringList &arguments);

    Request request = Request::Run;
    // The file to open, in the one form of paths (absolute; on Windows as the
    // system makes it full); a file: URL stands for its local path. Empty
    // when the start names no file.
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
