// The save guard: the change check, its questions, and one read of the file for both copies.
#include "save/SaveGuard.h"

#include "platform/FileReader.h"
#include "platform/Trim.h"
#include "save/BackupCopier.h"
#include "save/ContentHash.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// A file on disk is read in pieces of this size, into one buffer.
constexpr qint64 kPiece = qint64(1) << 20;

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

// The buffer for one file's pieces, enough for all of a small one.
QByteArray PieceBuffer(const FileReader &file)
{
    return QByteArray(qsizetype(std::clamp<qint64>(file.Identity().size + 1, 1, kPiece)),
                      Qt::Uninitialized);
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
    racy_ = Racy(identity_);
    hash_ = Fingerprint(image.Bytes());
    remembered_ = !name_.isEmpty() && !writePath_.isEmpty();
}

void SaveGuard::Forget()
{
    remembered_ = false;
    name_.clear();
    writePath_.clear();
    nameWasLink_ = false;
    identity_ = FileIdentity();
    hash_.clear();
}

bool SaveGuard::Remembers() const
{
    return remembered_;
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

bool SaveGuard::SameAsRemembered(const QByteArray &bytes) const
{
    return remembered_ && Fingerprint(bytes) == hash_;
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

bool SaveGuard::foundRemembered(const FileReader &file, qint64 last, const ContentHash &hash) const
{
    if (!file.IsOpen() || last != 0 || !file.ReadWhole() || !file.Identity().SameFileAs(identity_)
        || hash.Result() != hash_)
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
    QByteArray piece = PieceBuffer(file);
    ContentHash hash(FingerprintKey());
    qint64 got = -1;
    while (file.IsOpen() && (got = file.Read(piece.data(), piece.size())) > 0)
        hash.Add(piece.constData(), got);
    return foundRemembered(file, got, hash) ? DiskState::Unchanged : DiskState::Changed;
}

bool SaveGuard::copy(const QString &saveName, const QString &target, BackupCopier &copier,
                     bool checkContent, std::unique_ptr<VersionKeeper> &keeper)
{
    keeper.reset();
    FileReader source(target);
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
        const SaveHistory history(saveName);
        version = history.StartKeeping(source.Identity().size, restoredVersion_);
        historyProblem_ = history.Problem();
    }

    // One read of the file feeds both copies and the check.
    ContentHash hash(FingerprintKey());
    qint64 got = -1;
    if (source.IsOpen()) {
        QByteArray piece = PieceBuffer(source);
        while ((got = source.Read(piece.data(), piece.size())) > 0) {
            if (checkContent)
                hash.Add(piece.constData(), got);
            if (toBackUp && !copier.AddToBackUp(piece.constData(), got))
                toBackUp = false;
            if (version && !version->Add(piece.constData(), got))
                version.reset();
            if (!checkContent && !toBackUp && !version)
                break;
        }
    }
    if (checkContent && !foundRemembered(source, got, hash)) {
        copier.CancelBackUp();
        return false;
    }
    if (toBackUp)
        backedUp_ = copier.FinishBackUp(got == 0);
    // Only a file read whole, that neither grew nor shrank meanwhile, is kept.
    if (version && got == 0 && source.ReadWhole() && version->Finish()) {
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
    backedUp_ = false;
    kept_ = false;
    historyProblem_.clear();
    const QString saveName = image.FileName();
    const bool remembered = remembersFor(image);
    const QString target = WritePath(image);
    const auto overwrite = [&] {
        return answers.overwriteChanged && answers.overwriteChanged(saveName);
    };

    // Another program's change is overwritten only when the user says so.
    // Where only the content tells, the read for the copies tells it.
    bool contentTells = false;
    const DiskState state = remembered ? stateWithoutReading(&contentTells) : DiskState::Unchanged;
    if (state != DiskState::Unchanged && !overwrite())
        return Outcome::Declined;

    // Only a plain file is backed up and kept: a link that appeared since
    // is never read through, and a file that is gone has nothing to keep.
    const bool plainFile =
        state != DiskState::Gone && IdentityAt(target).kind == FileIdentity::Kind::Regular;
    std::unique_ptr<VersionKeeper> keeper;
    if (plainFile) {
        // Other content than remembered: asked first, then copied as it is.
        if (!copy(saveName, target, copier, contentTells, keeper)
            && !(overwrite() && copy(saveName, target, copier, false, keeper)))
            return Outcome::Declined;
    } else if (contentTells && Check() != DiskState::Unchanged && !overwrite()) {
        return Outcome::Declined;
    }

    if (prepare && !prepare())
        return Outcome::Declined;

    if (plainFile && !backedUp_ && !kept_ && UserMayCreateIn(QFileInfo(target).absolutePath())
        && !(answers.writeWithoutBackup && answers.writeWithoutBackup()))
        return Outcome::Declined;
    // A state that would be kept nowhere once the .BAK is replaced again.
    if (plainFile && backedUp_ && !kept_
        && !(answers.writeWithoutVersion && answers.writeWithoutVersion()))
        return Outcome::Declined;

    // Written in place (where the folder takes no new file) only over an old
    // content that the history holds, read back equal.
    const auto inPlaceAllowed = [&] { return kept_ && keeper->ReadBackEqual(); };
    if (!image.SaveTo(target, inPlaceAllowed))
        return Outcome::Failed;
    remember(image, target);
    return Outcome::Written;
}
