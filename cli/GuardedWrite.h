#pragma once
// The one place where korvane-cli writes a save: through the save guard,
// as the editors' 「ファイル書き込み」 does, with its answers given by the
// options, and the one line that tells what happened.
#include <QByteArray>

class CliSession;
class SaveGuard;
class SaveImage;

class GuardedWrite {
public:
    struct Options {
        bool noBackUp = false; // write even when the .BAK or the version cannot be kept
        bool quiet = false;    // no line on success
        bool dryRun = false;   // print what would change instead
    };

    // Writes image, which holds the new bytes, over its file. before: what
    // the file held when it was read (empty with existed false for a save
    // that is gone). Returns the exit code.
    static int Write(CliSession &session, SaveImage &image, SaveGuard &guard, const QByteArray &before,
                     bool existed, const Options &options);
};
