#pragma once
// What stands between a loaded save and its next write, for the editors and
// the command-line tool alike. It remembers the file as this program last
// saw it, tells whether another program (the game) changed it since, and
// writes the image back the safe way: the .BAK beside the save, a copy in the
// history, then the one file writer.
#include "platform/FileIdentity.h"
#include "platform/SystemError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ContentHash;
class FileReader;
class BackUpCopier;
class SaveImage;
class VersionKeeper;

class SaveGuard {
public:
    // Tells what stands at the save's name now, against what was remembered.
    enum class DiskState {
        Unchanged,
        // The name holds other content, another file (device and inode
        // differ), or a link where there was none.
        Changed,
        Gone,
    };

    // After a successful Load or Save of image: remembers the file at
    // image.FileName(): the file a link there points to (later writes
    // replace that file and the link stays), its device and inode, size and
    // time, and a hash of image's bytes.
    void Remember(const SaveImage &image);

    // Returns the file the next write replaces: the remembered file a link
    // pointed to, else the image's file name as it is.
    QString WritePath(const SaveImage &image) const;

    // Size and time decide only whether the file is read again: a file whose
    // content is the same (a plain touch) is Unchanged.
    DiskState Check() const;

    // An answer that is not given counts as no.
    struct Answers {
        // Is asked when the file changed on disk since it was remembered
        // (path: the name as the user gave it). On false nothing is written
        // or backed up.
        std::function<bool(const QString &path)> overwriteChanged;
        // Is asked when neither the .BAK nor the history copy could be made,
        // in a folder that takes new files. On false nothing is written.
        std::function<bool()> writeWithoutBackUp;
        // Is asked when the .BAK was made but the history copy was not (a
        // full disk, a quota, an unwritable or unsafe history folder). On
        // false nothing is written. Where the history copy was kept but not
        // the .BAK, the write goes on without asking; BackedUp() tells it
        // afterwards.
        std::function<bool()> writeWithoutVersion;
    };

    enum class Outcome { Written, Declined, Failed };

    // Writes image to its file the whole safe way: the check (and question),
    // the .BAK through copier as the editors make it (in the folder this
    // write holds open), the history copy, then the save itself, written in
    // place only where the folder refuses new files, the history copy is safe
    // and the disk can promise the room; a write in place that fails midway
    // is put back from the history copy. A written image is remembered. On
    // Failed the text to show is image.ErrMsg(). Only a plain file at the name is
    // backed up and kept: for one that is gone, or a link that appeared
    // (never read through), there is nothing to copy and no backup question.
    // Without a memory of image's file (another name, or none remembered)
    // nothing is checked or asked about changes.
    Outcome Write(SaveImage &image, BackUpCopier &copier, const Answers &answers);
    // Does the same and runs prepare after the .BAK and the history copy and
    // before the backup question and the save (the editors store the shown
    // slot there): false from it gives Declined, and what it throws passes on.
    Outcome Write(SaveImage &image, BackUpCopier &copier, const Answers &answers,
                  const std::function<bool()> &prepare);

    // Tell what the last Write made before it saved: the .BAK, the history copy.
    bool BackedUp() const { return backedUp_; }
    bool KeptInHistory() const { return kept_; }
    // Names the version that holds the file as it was before the last Write
    // (as SaveVersion::name), while KeptInHistory(); "" otherwise.
    const QString &KeptVersion() const { return keptVersion_; }
    // Returns why the last Write kept no history copy, naming the folder,
    // when the history's place itself is at fault (not the user's own, or
    // refusing writes); "" otherwise. Callers show it before asking
    // writeWithoutVersion.
    QString HistoryProblem() const { return historyProblem_; }
    // The system's reason why the last Write could not keep its history
    // copy in a usable place (a full disk, say); none otherwise.
    SystemError HistorySystemError() const { return historyError_; }

    // Names the kept version (as SaveVersion::name) that the next write
    // puts back: the history's bound never removes it to make room, so that
    // a restore that fails leaves it where it was. The name holds until a
    // write succeeds or a file is remembered afresh; "" means none.
    void SetRestoredVersion(const QString &versionName) { restoredVersion_ = versionName; }

private:
    struct Run;
    struct Opened;

    // The steps of one attempt of Write: the state at the name, the copies,
    // the questions, the save. Each gives the outcome, or nothing for
    // another attempt (a change the user allowed came in between).
    std::optional<Outcome> writeOnce(SaveImage &image, BackUpCopier &copier, Run &run);
    // Tells what stands at the opened name against what was remembered, and
    // sets *contentTells when only the content can tell whether it is Unchanged.
    DiskState stateAtName(const Opened &opened, bool *contentTells) const;
    // Asks, after the copies of a plain file, whether to write with a copy
    // missing; returns false when the user declines.
    bool mayWriteWithCopiesMissing(const Opened &opened, const Answers &answers) const;
    // Writes image over the opened file and remembers it; changedAfterCopies
    // tells that image may have changed since keeper compared it.
    std::optional<Outcome> save(SaveImage &image, const Opened &opened, VersionKeeper *keeper,
                                bool changedAfterCopies, Run &run);

    bool remembersFor(const SaveImage &image) const;
    void remember(const SaveImage &image, const QString &writePath);
    // Tells what the file system shows without reading, and sets
    // *contentTells when only the file's content can tell whether it is Unchanged.
    DiskState stateWithoutReading(bool *contentTells) const;
    // Tells whether file, read to its end (whole as FileReader::ReadPieces
    // tells it), held the remembered content, and then remembers its identity.
    bool foundRemembered(const FileReader &file, bool whole, const ContentHash &hash) const;
    // Makes the .BAK and the history copy of the opened file at target from
    // one read, the .BAK in the opened folder where it belongs there. With
    // checkContent it also checks that the file holds the remembered
    // content; when it does not, it makes neither copy and returns false.
    // written is what the save is about to hold, for the version's record.
    bool copy(const QString &saveName, const QString &target, Opened &opened, BackUpCopier &copier,
              bool checkContent, const QByteArray &written, std::unique_ptr<VersionKeeper> &keeper);

    bool remembered_ = false;
    QString name_;      // the image's file name when remembered
    QString writePath_; // what a write replaces
    bool nameWasLink_ = false;
    // Holds the file as last seen with the remembered content. A Check that
    // reads the file and finds that content again updates it, so that later
    // Checks need not read it again.
    mutable FileIdentity identity_;
    FileIdentity folder_; // the folder of writePath_, as opened
    // Tells whether its times were too recent to show a later change.
    mutable bool racy_ = false;
    QByteArray hash_;
    bool backedUp_ = false;
    bool kept_ = false;
    QString keptVersion_;
    QString historyFolder_; // the save's folder in the history, once the last Write looked
    QString historyProblem_;
    SystemError historyError_;
    QString restoredVersion_;
};
