#pragma once
// Fault injection around the real save code: a piece of a test runs in a
// forked child under a file size limit, another user or a small full file
// system, and reports back through a pipe. The files it leaves on disk are
// then checked byte for byte.
#include "BytePattern.h"
#include "FixtureFiles.h"
#include "ForkedChild.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

class SaveImage;
class BackUpCopier;

// Tells whether a fault test that cannot run must fail rather than be skipped: in
// CI (CI=true) and as root, where every user, mount and kill it needs is at
// hand, a skip would hide that the faults were never tried.
bool SkipMustFail();
// Skips on a developer's machine, and fails where the test must run.
#define FAULT_SKIP(reason)                                                                              \
    do {                                                                                                \
        if (SkipMustFail())                                                                             \
            QFAIL(reason);                                                                              \
        QSKIP(reason);                                                                                  \
    } while (0)

// Gives the folder rwxr-xr-x, so that another user reaches what it holds.
bool OpenToOthers(const QString &folder);

// In a forked child: becomes the unprivileged user nobody. False when that
// is refused.
bool DropToNobody();
constexpr uid_t kNobody = 65534;

// A real unprivileged user that the test command creates (useradd -M -r):
// its ids, or nothing when the user is missing.
struct TestUser {
    uid_t uid = 0;
    gid_t gid = 0;
};
std::optional<TestUser> LookUpUser(const char *name);
// In a forked child: becomes that user, with only its own group.
bool DropTo(const TestUser &user);

// In a forked child: mounts a tmpfs of the given size (and, unless 0, number
// of inodes) over folder, in a private mount namespace gone when the child
// ends. Returns false where the machine refuses.
bool MountSmallFileSystem(const QString &folder, qint64 bytes, int inodes = 0);
// Takes it away again, so that the folder under it can be removed.
void UnmountFileSystem(const QString &folder);

// Makes folder and mounts a small file system over it for the length of a
// scope; where the machine refuses, the folder stays on the disk.
class ScopedMount {
public:
    ScopedMount(const QString &folder, qint64 bytes);
    ~ScopedMount();
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;
    const QString &Folder() const { return folder_; }
    bool Mounted() const { return mounted_; }
    // Tells where the folder is, for a test's report: "a tmpfs" or "the disk".
    const char *Where() const { return mounted_ ? "a tmpfs" : "the disk"; }

private:
    QString folder_;
    bool mounted_ = false;
};

// Fills the file system under filler up to the last free bytes, with that
// one file.
bool FillUpTo(const QString &filler, qint64 free);

// Compares a folder with what it must hold: exactly these files (no temporary
// file left over), each with exactly these bytes. Entries named in ignore are
// skipped. Returns the differences; empty when all is as expected.
QStringList FolderProblems(const QString &folder, const QMap<QString, QByteArray> &expected,
                           const QStringList &ignore = {});

// Writes the image to path as "ファイル書き込み" does: through the save guard,
// which backs up the file on disk (the result is not looked at by the
// editor), keeps it in the history, then saves the whole image. Every
// question is answered yes.
struct WriteOutcome {
    bool backedUp = false;
    bool kept = false;
    bool saved = false;
    QString text; // holds what the save image said, "" when all went well
};
WriteOutcome EditorWrite(SaveImage &image, BackUpCopier &copier, const QString &path);

// In a forked child: becomes user, keeps the history in data, loads the image
// from source and writes it to save as EditorWrite does. Returns nothing,
// with a line reported why, when the child cannot become the user or source
// does not load.
std::optional<WriteOutcome> EditorWriteAs(const TestUser &user, const QString &data,
                                          const QString &source, const QString &save);

// In a forked child: points the history at folder (XDG_DATA_HOME).
void UseDataFolder(const QString &folder);

// A forked writer for the kill tests: setUp runs once in the child, then
// write(round) again and again until the child is killed, one dot into a
// pipe after every whole write.
class KilledWriter {
public:
    KilledWriter(const std::function<bool()> &setUp, const std::function<bool(int)> &write);
    ~KilledWriter();
    KilledWriter(const KilledWriter &) = delete;
    KilledWriter &operator=(const KilledWriter &) = delete;

    bool Started() const { return pid_ > 0 && out_ >= 0; }
    // Waits, at most timeoutMs, until the child has written `writes` times.
    bool WaitFor(int writes, int timeoutMs);
    void Kill();
    int Writes() const { return writes_; }
    bool KilledBySignal() const;

private:
    // Reads what is there; false at the end of the output.
    bool drain();

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = 0;
    int writes_ = 0;
};

// Returns how many kills a kill test makes: KORVANE_KILL_ROUNDS, else fallback.
int KillRounds(int fallback);

// The rounds of a kill test. A writer child writes two images in turn
// (setUp once, then write(image) again and again), first the image the save
// does not hold, and is killed at a random moment within its first two
// writes; after each kill the files on disk are looked at.
class KillRoundsOfWrites {
public:
    KillRoundsOfWrites(std::function<bool()> setUp, std::function<bool(int image)> write);

    // How long one write takes here, from a child's first four; nothing when
    // it did not write four times within timeoutMs.
    std::optional<qint64> MeasureWrite(int timeoutMs);

    // After a kill: the image the save now holds whole (0 or 1), given the
    // image the child wrote first and how many writes it finished; -1 with
    // why set fails the run.
    using Look = std::function<int(int first, int writes, QString &why)>;
    // Kills until `rounds` are done, or after 20 once budgetMs have passed,
    // starting from the image onDisk; the temporary files a kill left in
    // folder (all but keep) are removed. The failure; empty when every
    // round held.
    QString Run(int rounds, qint64 budgetMs, quint32 seed, int onDisk, const Look &look,
                const QString &folder, const QStringList &keep);

    int Rounds() const { return rounds_; }
    int KilledInFirstWrite() const { return killedInFirstWrite_; }
    int WritesBeforeKills() const { return writes_; }
    int Changes() const { return changes_; }
    int Leftovers() const { return leftovers_; }
    qint64 WriteMicros() const { return writeMicros_; }

private:
    std::function<bool()> setUp_;
    std::function<bool(int)> write_;
    int first_ = 0; // read by the child as it was at the fork
    qint64 writeMicros_ = 0;
    int rounds_ = 0;
    int killedInFirstWrite_ = 0;
    int writes_ = 0;
    int changes_ = 0;
    int leftovers_ = 0;
};

// Removes the files in folder other than keep, which a killed write may
// have left; returns how many there were.
int RemoveLeftovers(const QString &folder, const QStringList &keep);

// Loads both images once through source, each then named save, so that every
// forked writer shares them. Source is removed again.
bool LoadImages(SaveImage (&loaded)[2], const QByteArray (&images)[2], const QString &source,
                const QString &save);
