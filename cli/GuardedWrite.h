#pragma once
// The one place where korvane-cli writes a save: through the save guard,
// as the editors' 「ファイル書き込み」 does, with its answers given by the
// options, and the one line that tells what happened.
#include "save/SaveDifferences.h"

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

    // What the file held when it was read, as far as the report needs it.
    // A write of fields changes no byte past the last field, so its
    // differences are those of the first bytes alone: a large save is never
    // held twice.
    class Before {
    public:
        // Keeps the bytes of image that a write of fields can change, before it does.
        static Before FieldsOf(const QByteArray &image);
        // Keeps all of image, for a write that replaces every byte.
        static Before Whole(const QByteArray &image);

        qint64 Size() const { return size_; }
        // Tells what differs between the bytes kept and after, which differs
        // from them only where they were kept.
        SaveLayout::SaveDifferences ComparedWith(const QByteArray &after) const;
        // Tells whether after holds exactly the bytes of before.
        bool SameAs(const QByteArray &after) const;

    private:
        QByteArray kept_; // the first bytes, or all of them
        qint64 size_ = 0;
    };

    // Writes image, which holds the new bytes, over its file. before: what
    // the file held when it was read (empty with existed false for a save
    // that is gone). Returns the exit code.
    static int Write(CliSession &session, SaveImage &image, SaveGuard &guard, const Before &before,
                     bool existed, const Options &options);
};
