// The save guard: the change check, its questions, and one read of the file for both copies.
#include "save/SaveGuard.h"

#include "platform/FileReader.h"
#include "platform/FolderHandle.h"
#include "platform/Trim.h"
#include "save/BackupCopier.h"
#include "save/ContentHash.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/VersionKeeper.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// The key of the fingerprints: this process's own, so that no file can be
// made to look like another.
quint64 FingerprintKey()
{
    static const quint64 key = QRandomGenerator::system()->generate64();
    return key;
}

// A fingerprint of a file's content, to tell whether another program changed
// it: its hash and its size.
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

// Where the link at path leads, also when the file there is gone.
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
    // The remembered file only while the link still leads there; else the
    // name itself, and whatever stands there is replaced, never followed.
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
    // Touched or written: only its content tells.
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

bool SaveGuard::copy(const QString &saveName, const QString &target, FileReader &source,
                     BackupCopier &copier, bool checkContent, std::unique_ptr<VersionKeeper> &keeper)
{
    keeper.reset();
    if (checkContent && !source.IsOpen())
        return false;
    // The copier trims its paths: a name that trimmed names another file
    // would copy that file over its own backup, so it gets no backup.
    bool toBackUp = false;
    if (Trim(saveName) == saveName && Trim(target) == target) {
        const QString backUpName = copier.MakeBackUpFileName(saveName);
        if (!backUpName.isEmpty()) {
            copier.SetOrgFileName(target);
            copier.SetBackUpFileName(backUpName);
            toBackUp = copier.BeginBackUp();
        }
    }
    std::unique_ptr<VersionKeeper> version;
    if (source.IsOpen()) {
        SaveHistory history(saveName);
        version = history.StartKeeping(source.Identity().size, restoredVersion_);
        historyProblem_ = history.Problem();
    }

    // One read of the open file feeds both copies and the check.
    ContentHash hash(FingerprintKey());
    const bool whole = source.ReadPieces([&](const char *data, qint64 size) {
        if (checkContent)
            hash.Add(data, size);
        if (toBackUp && !copier.AddToBackUp(data, size))
            toBackUp = false;
        if (version && !version->Add(data, size))
            version.reset();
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
        keeper = std::move(version);
    }
    return true;
}

SaveGuard::Outcome SaveGuard::Write(SaveImage &image, BackupCopier &copier, const Answers &answers)
{
    return Write(image, copier, answers, {});
}

SaveGuard::Outcome SaveGuard::Write(SaveImage &image, BackupCopier &copier, const Answers &answers,
                                    const std::function<bool()> &prepare)
{
    const QString saveName = image.FileName();
    const bool remembered = remembersFor(image);
    const QString target = WritePath(image);
    // Once the user said yes to a change, what stands there is copied as it is.
    bool accepted = false;
    const auto overwrite = [&] {
        accepted = answers.overwriteChanged && answers.overwriteChanged(saveName);
        return accepted;
    };
    bool prepared = false;

    // A file put at the name between the check and the rename is a change
    // like any other: asked about, then the whole write again with it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        backedUp_ = false;
        kept_ = false;
        historyProblem_.clear();
        // The folder and the save opened once: what is checked, copied and
        // replaced below is what these hold, whatever the names lead to.
        const FolderHandle folder(FolderHandle::FolderOf(target));
        const QString name = FolderHandle::NameOf(target);
        FileReader source(folder, name);
        const FileIdentity opened = source.IsOpen() ? source.Identity() : folder.IdentityOf(name);

        // Another program's change is overwritten only when the user says
        // so. Where only the content tells, the read for the copies tells it.
        bool contentTells = false;
        DiskState state = remembered ? stateWithoutReading(&contentTells) : DiskState::Unchanged;
        if (remembered && state == DiskState::Unchanged) {
            // A folder on the way swapped for a link elsewhere, or the file
            // swapped since the look by name: not the file that was loaded.
            if (!folder.IsOpen() || !folder.Identity().SameFileAs(folder_))
                state = DiskState::Changed;
            else if (opened.kind == FileIdentity::Kind::Missing)
                state = DiskState::Gone;
            else if (!source.IsOpen() || !opened.SameFileAs(identity_) || opened.size != identity_.size)
                state = DiskState::Changed;
            else if (!opened.LooksUnchangedFrom(identity_))
                contentTells = true;
        }
        if (state != DiskState::Unchanged && !accepted && !overwrite())
            return Outcome::Declined;

        // Only a plain file is backed up and kept: a link that appeared
        // since is never read through, and one that is gone has nothing.
        const bool plainFile = state != DiskState::Gone && source.IsOpen();
        std::unique_ptr<VersionKeeper> keeper;
        if (plainFile) {
            // Other content than remembered: asked first, then copied as it
            // is, from the file opened anew.
            if (!copy(saveName, target, source, copier, contentTells && !accepted, keeper)) {
                if (!overwrite())
                    return Outcome::Declined;
                continue;
            }
        } else if (contentTells && !accepted && !overwrite()) {
            return Outcome::Declined;
        }

        if (!prepared) {
            prepared = true;
            if (prepare && !prepare())
                return Outcome::Declined;
        }

        if (plainFile && !backedUp_ && !kept_ && UserMayCreateIn(folder.Path())
            && !(answers.writeWithoutBackup && answers.writeWithoutBackup()))
            return Outcome::Declined;
        // A state that would be kept nowhere once the .BAK is replaced again.
        if (plainFile && backedUp_ && !kept_
            && !(answers.writeWithoutVersion && answers.writeWithoutVersion()))
            return Outcome::Declined;

        // Written in place (where the folder takes no new file) only over an
        // old content that the history holds, read back equal.
        const auto inPlaceAllowed = [&] { return kept_ && keeper->ReadBackEqual(); };
        bool changed = false;
        if (image.SaveTo(folder, name, opened, inPlaceAllowed, &changed)) {
            remember(image, target);
            // Put back: from now on it is a version like any other.
            restoredVersion_.clear();
            return Outcome::Written;
        }
        if (!changed)
            return Outcome::Failed;
        accepted = false;
        if (!overwrite())
            return Outcome::Declined;
    }
    return Outcome::Declined;
}
