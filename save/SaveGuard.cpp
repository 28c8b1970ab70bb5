#include "save/SaveGuard.h"

#include "platform/Trim.h"
#include "save/BackupCopier.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// A fingerprint of a file's content, to tell whether another program changed
// it: a hash with a seed of this process's own, so that no file can be made
// to look like another, and its size; fast enough for a save of a gigabyte.
QByteArray Fingerprint(const QByteArray &bytes)
{
    static const size_t seed = size_t(QRandomGenerator::system()->generate64());
    const quint64 parts[2] = {quint64(qHash(bytes, seed)), quint64(bytes.size())};
    return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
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

void SaveGuard::Remember(const TZemFileDump &image)
{
    const QString name = image.FileName();
    const bool link = IdentityAt(name).kind == FileIdentity::Kind::Link;
    // A link the user picked stays; the file it points to is what is written.
    remember(image, link ? Canonical(name) : name);
}

void SaveGuard::remember(const TZemFileDump &image, const QString &writePath)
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

bool SaveGuard::remembersFor(const TZemFileDump &image) const
{
    return remembered_ && image.FileName() == name_;
}

QString SaveGuard::WritePath(const TZemFileDump &image) const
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

SaveGuard::DiskState SaveGuard::Check() const
{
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
    if (now.LooksUnchangedFrom(identity_) && !racy_)
        return DiskState::Unchanged;
    // Touched or written: only its content tells.
    FileIdentity read;
    const std::optional<QByteArray> bytes = ReadRegularFile(writePath_, &read);
    if (!bytes || !read.SameFileAs(identity_) || Fingerprint(*bytes) != hash_)
        return DiskState::Changed;
    identity_ = read;
    racy_ = Racy(identity_);
    return DiskState::Unchanged;
}

SaveGuard::Outcome SaveGuard::Write(TZemFileDump &image, TZemBackUpFile &copier, const Answers &answers)
{
    return Write(image, copier, answers, {});
}

SaveGuard::Outcome SaveGuard::Write(TZemFileDump &image, TZemBackUpFile &copier, const Answers &answers,
                                    const std::function<bool()> &prepare)
{
    backedUp_ = false;
    kept_ = false;
    const QString saveName = image.FileName();
    const bool remembered = remembersFor(image);
    const QString target = WritePath(image);

    // Another program's change is overwritten only when the user says so.
    const DiskState state = remembered ? Check() : DiskState::Unchanged;
    if (state != DiskState::Unchanged
        && !(answers.overwriteChanged && answers.overwriteChanged(saveName)))
        return Outcome::Declined;

    // Only a plain file is backed up and kept: a link that appeared since
    // is never read through, and a file that is gone has nothing to keep.
    const bool plainFile =
        state != DiskState::Gone && IdentityAt(target).kind == FileIdentity::Kind::Regular;
    if (plainFile) {
        // The copier trims its paths: a name that trimmed names another file
        // would copy that file over its own backup, so it gets no backup.
        if (Trim(saveName) == saveName && Trim(target) == target) {
            const QString backUpName = copier.MakeBackUpFileName(saveName);
            if (!backUpName.isEmpty()) {
                copier.SetOrgFileName(target);
                copier.SetBackUpFileName(backUpName);
                backedUp_ = copier.BackUp();
            }
        }
        if (const std::optional<QByteArray> onDisk = ReadRegularFile(target))
            kept_ = SaveHistory(saveName).Keep(*onDisk);
    }

    if (prepare && !prepare())
        return Outcome::Declined;

    if (plainFile && !backedUp_ && !kept_ && UserMayCreateIn(QFileInfo(target).absolutePath())
        && !(answers.writeWithoutBackup && answers.writeWithoutBackup()))
        return Outcome::Declined;

    // Written in place (where the folder takes no new file) only over an old
    // content that the history holds.
    if (!image.SaveTo(target, kept_))
        return Outcome::Failed;
    remember(image, target);
    return Outcome::Written;
}
