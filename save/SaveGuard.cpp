// Implements the save guard: the change check, its questions, and one read of the file for both copies.
#include "save/SaveGuard.h"

#include "platform/FileReader.h"
#include "platform/FolderHandle.h"
#include "platform/Trim.h"
#include "save/BackUpCopier.h"
#include "save/ContentHash.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/VersionKeeper.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Returns the seed of the fingerprints, this process's own (they are never
// stored), so that no file can be made to look like another.
quint64 FingerprintKey()
{
    static const quint64 key = QRandomGenerator::system()->generate64();
    return key;
}

// Returns a fingerprint of a file's content (its hash and its size), to tell
// whether another program changed it.
QByteArray Fingerprint(const QByteArray &bytes)
{
    return ContentHash::Of(bytes, FingerprintKey());
}

QString Canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A file changed so shortly before it was seen may change again within the
// same tick of the file system's clock without its times showing it: its
// content is looked at until its times are older than that.
bool Racy(const FileIdentity &identity)
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return nowNs - std::max(identity.modifiedNs, identity.changedNs) < qint64(2000) * 1000000;
}

// Tells where the link at path leads, also when the file there is gone.
QString LinkLeadsTo(const QString &path)
{
    const QString canonical = Canonical(path);
    if (!canonical.isEmpty())
        return canonical;
    const QFileInfo target(QFileInfo(path).symLinkTarget());
    const QString folder = Canonical(target.absolutePath());
    return folder.isEmpty() ? QString() : folder + u'/' + target.fileName();
}

} // namespace

void SaveGuard::Remember(const SaveImage &image)
{
    // A file loaded afresh puts no version back.
    restoredVersion_.clear();
    const QString name = image.FileName();
    const bool link = IdentityAt(name).kind == FileIdentity::Kind::Link;
    // A link the user picked stays; the file it points to is what is written.
    remember(image, link ? Canonical(name) : name);
}

void SaveGuard::remember(const SaveImage &image, const QString &writePath)
{
    name_ = image.FileName();
    writePath_ = writePath;
    nameWasLink_ = writePath_ != name_;
    identity_ = IdentityAt(writePath_);
    folder_ = FolderHandle(FolderHandle::FolderOf(writePath_)).Identity();
    racy_ = Racy(identity_);
    hash_ = Fingerprint(image.Bytes());
    remembered_ = !name_.isEmpty() && !writePath_.isEmpty();
}

bool SaveGuard::remembersFor(const SaveImage &image) const
{
    return remembered_ && image.FileName() == name_;
}

QString SaveGuard::WritePath(const SaveImage &image) const
{
    // The remembered file counts only while the link still leads there; else
    // the name itself does, and whatever stands there is replaced, never followed.
    if (remembersFor(image) && nameWasLink_ && IdentityAt(name_).kind == FileIdentity::Kind::Link
        && LinkLeadsTo(name_) == writePath_)
        return writePath_;
    return image.FileName();
}

SaveGuard::DiskState SaveGuard::stateWithoutReading(bool *contentTells) const
{
    *contentTells = false;
    if (!remembered_)
        return DiskState::Unchanged;
    const FileIdentity atName = IdentityAt(name_);
    if (atName.kind == FileIdentity::Kind::Missing)
        return DiskState::Gone;
    if (nameWasLink_) {
        // The link must still be there and still lead to the same file.
        if (atName.kind != FileIdentity::Kind::Link || LinkLeadsTo(name_) != writePath_)
            return DiskState::Changed;
        if (IdentityAt(writePath_).kind == FileIdentity::Kind::Missing)
            return DiskState::Gone;
    }
    const FileIdentity now = IdentityAt(writePath_);
    if (now.kind != FileIdentity::Kind::Regular || !now.SameFileAs(identity_)
        || now.size != identity_.size)
        return DiskState::Changed;
    // A file touched or written shows it only in its content.
    *contentTells = !now.LooksUnchangedFrom(identity_) || racy_;
    return DiskState::Unchanged;
}

bool SaveGuard::foundRemembered(const FileReader &file, bool whole, const ContentHash &hash) const
{
    if (!file.IsOpen() || !whole || !file.Identity().SameFileAs(identity_) || hash.Result() != hash_)
        return false;
    identity_ = file.Identity();
    racy_ = Racy(identity_);
    return true;
}

SaveGuard::DiskState SaveGuard::Check() const
{
    bool contentTells = false;
    const DiskState state = stateWithoutReading(&contentTells);
    if (!contentTells)
        return state;
    FileReader file(writePath_);
    ContentHash hash(FingerprintKey());
    const bool whole = file.ReadPieces([&](const char *data, qint64 size) {
        hash.Add(data, size);
        return true;
    });
    return foundRemembered(file, whole, hash) ? DiskState::Unchanged : DiskState::Changed;
}

// Holds the folder and the save opened once for one attempt: what is checked,
// copied and replaced is what these hold, whatever the names lead to.
struct SaveGuard::Opened {
    explicit Opened(const QString &target)
        : folder(FolderHandle::FolderOf(target)),
          name(FolderHandle::NameOf(target)),
          source(folder, name),
          identity(source.IsOpen() ? source.Identity() : folder.IdentityOf(name))
    {}

    const FolderHandle folder;
    const QString name;
    FileReader source;
    const FileIdentity identity;
};

bool SaveGuard::copy(const QString &saveName, const QString &target, Opened &opened,
                     BackUpCopier &copier, bool checkContent, const QByteArray &written,
                     std::unique_ptr<VersionKeeper> &keeper)
{
    FileReader &source = opened.source;
    keeper.reset();
    if (checkContent && !source.IsOpen())
        return false;
    // The copier trims its paths: a name that trimmed names another file
    // would copy that file over its own backup, so it gets no backup.
    bool toBackUp = false;
    // The .BAK beside a link the user picked is in the link's folder, held
    // here while it is made.
    std::unique_ptr<FolderHandle> linkFolder;
    if (Trim(saveName) == saveName && Trim(target) == target) {
        const QString backUpName = copier.MakeBackUpFileName(saveName);
        if (!backUpName.isEmpty()) {
            copier.SetOrgFileName(target);
            copier.SetBackUpFileName(backUpName);
            const QString backUpFolder = FolderHandle::FolderOf(backUpName);
            const FolderHandle *folder = &opened.folder;
            if (backUpFolder != opened.folder.Path()) {
                linkFolder = std::make_unique<FolderHandle>(backUpFolder);
                folder = linkFolder.get();
            }
            toBackUp =
                copier.BeginBackUp(*folder, FolderHandle::NameOf(backUpName), opened.source.Identity());
        }
    }
    std::unique_ptr<VersionKeeper> version;
    if (source.IsOpen()) {
        SaveHistory history(saveName);
        historyFolder_ = history.Folder();
        version = history.StartKeeping(source.Identity().size, restoredVersion_);
        // The record keeps what the write puts in place of the version.
        if (version)
            version->Precedes(written, source.Identity());
        // A place that took the version has nothing at fault.
        historyProblem_ = version ? QString() : history.Problem();
    }

    // One read of the open file feeds both copies and the check.
    ContentHash hash(FingerprintKey());
    const bool whole = source.ReadPieces([&](const char *data, qint64 size) {
        if (checkContent)
            hash.Add(data, size);
        if (toBackUp && !copier.AddToBackUp(data, size))
            toBackUp = false;
        if (version && !version->Add(data, size)) {
            historyError_ = version->LastSystemError();
            version.reset();
        }
        return checkContent || toBackUp || version;
    });
    if (checkContent && !foundRemembered(source, whole, hash)) {
        copier.CancelBackUp();
        return false;
    }
    if (toBackUp)
        backedUp_ = copier.FinishBackUp(whole);
    // Only a file read whole, that neither grew nor shrank meanwhile, is kept.
    if (version && whole && version->Finish()) {
        kept_ = true;
        keptVersion_ = QFileInfo(version->KeptPath()).fileName();
        keeper = std::move(version);
    } else if (version) {
        historyError_ = version->LastSystemError();
    }
    return true;
}

SaveGuard::Outcome SaveGuard::Write(SaveImage &image, BackUpCopier &copier, const Answers &answers)
{
    return Write(image, copier, answers, {});
}

// Carries one write across its attempts: what it writes, and what the user
// has said so far.
struct SaveGuard::Run {
    const Answers &answers;
    const std::function<bool()> &prepare;
    QString saveName;
    QString target;
    bool remembered = false;
    // Is set once the user said yes to a change; what stands there is then copied as it is.
    bool accepted = false;
    bool prepared = false;

    // Asks whether to overwrite a change and keeps the answer.
    bool AskToOverwrite()
    {
        accepted = answers.overwriteChanged && answers.overwriteChanged(saveName);
        return accepted;
    }
    // Returns the yes given before, else the answer asked now.
    bool MayOverwrite() { return accepted || AskToOverwrite(); }
};

SaveGuard::Outcome SaveGuard::Write(SaveImage &image, BackUpCopier &copier, const Answers &answers,
                                    const std::function<bool()> &prepare)
{
    Run run{answers, prepare, image.FileName(), WritePath(image), remembersFor(image)};
    // A file put at the name between the check and the rename is a change
    // like any other: asked about, then the whole write again with it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (const std::optional<Outcome> outcome = writeOnce(image, copier, run))
            return *outcome;
    }
    return Outcome::Declined;
}

std::optional<SaveGuard::Outcome> SaveGuard::writeOnce(SaveImage &image, BackUpCopier &copier, Run &run)
{
    backedUp_ = false;
    kept_ = false;
    keptVersion_.clear();
    historyFolder_.clear();
    historyProblem_.clear();
    historyError_ = SystemError();
    Opened opened(run.target);

    // Another program's change is overwritten only when the user says so.
    // Where only the content tells, the read for the copies tells it.
    bool contentTells = false;
    const DiskState state = run.remembered ? stateAtName(opened, &contentTells) : DiskState::Unchanged;
    if (state != DiskState::Unchanged && !run.MayOverwrite())
        return Outcome::Declined;

    // Only a plain file is backed up and kept: a link that appeared since
    // is never read through, and one that is gone has nothing.
    const bool plainFile = state != DiskState::Gone && opened.source.IsOpen();
    std::unique_ptr<VersionKeeper> keeper;
    if (plainFile) {
        // Other content than remembered is asked about first, then copied as
        // it is, from the file opened anew.
        if (!copy(run.saveName, run.target, opened, copier, contentTells && !run.accepted, image.Bytes(),
                  keeper))
            return run.AskToOverwrite() ? std::nullopt : std::optional(Outcome::Declined);
    } else if (contentTells && !run.MayOverwrite()) {
        return Outcome::Declined;
    }

    // What prepare changes, the version's record learns after the write.
    bool changedAfterCopies = false;
    if (!run.prepared) {
        run.prepared = true;
        changedAfterCopies = bool(run.prepare);
        if (run.prepare && !run.prepare())
            return Outcome::Declined;
    }
    if (plainFile && !mayWriteWithCopiesMissing(opened, run.answers))
        return Outcome::Declined;
    return save(image, opened, keeper.get(), changedAfterCopies, run);
}

SaveGuard::DiskState SaveGuard::stateAtName(const Opened &opened, bool *contentTells) const
{
    const DiskState state = stateWithoutReading(contentTells);
    if (state != DiskState::Unchanged)
        return state;
    // A folder on the way swapped for a link elsewhere, or the file swapped
    // since the look by name, means this is not the file that was loaded.
    if (!opened.folder.IsOpen() || !opened.folder.Identity().SameFileAs(folder_))
        return DiskState::Changed;
    if (opened.identity.kind == FileIdentity::Kind::Missing)
        return DiskState::Gone;
    if (!opened.source.IsOpen() || !opened.identity.SameFileAs(identity_)
        || opened.identity.size != identity_.size)
        return DiskState::Changed;
    if (!opened.identity.LooksUnchangedFrom(identity_))
        *contentTells = true;
    return DiskState::Unchanged;
}

bool SaveGuard::mayWriteWithCopiesMissing(const Opened &opened, const Answers &answers) const
{
    // Neither copy, in a folder where they could have been made.
    if (!backedUp_ && !kept_ && UserMayCreateIn(opened.folder.Path())
        && !(answers.writeWithoutBackUp && answers.writeWithoutBackUp()))
        return false;
    // This state would be kept nowhere once the .BAK is replaced again.
    if (backedUp_ && !kept_ && !(answers.writeWithoutVersion && answers.writeWithoutVersion()))
        return false;
    return true;
}

std::optional<SaveGuard::Outcome> SaveGuard::save(SaveImage &image, const Opened &opened,
                                                  VersionKeeper *keeper, bool changedAfterCopies,
                                                  Run &run)
{
    // The save is written in place (where the folder takes no new file) only
    // over an old content that the history holds, read back equal.
    SaveImage::KeptCopy kept;
    kept.safe = [&] { return kept_ && keeper->ReadBackEqual(); };
    if (kept_ && keeper != nullptr) {
        kept.path = keeper->KeptPath();
        kept.read = [keeper] { return keeper->ReadKept(); };
    }
    kept.notKept = historyError_;
    kept.historyFolder = historyFolder_.isEmpty() ? SaveHistory(run.saveName).Folder() : historyFolder_;
    bool changed = false;
    const bool written = image.SaveTo(opened.folder, opened.name, opened.identity, kept, &changed);
    if (written)
        remember(image, run.target);
    // The records learn what the save became, once it is known.
    if (keeper != nullptr)
        keeper->Conclude(written ? &identity_ : nullptr, changedAfterCopies ? &image.Bytes() : nullptr);
    if (written) {
        // Put back: from now on it is a version like any other.
        restoredVersion_.clear();
        return Outcome::Written;
    }
    if (!changed)
        return Outcome::Failed;
    // Another file stood at the name by the rename: the change is asked about anew.
    run.accepted = false;
    return run.AskToOverwrite() ? std::nullopt : std::optional(Outcome::Declined);
}
