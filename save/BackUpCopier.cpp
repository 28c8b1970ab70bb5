// Implements the backup copier, whole or streamed through the one writer.
#include "save/BackUpCopier.h"

#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileWriter.h"
#include "platform/FolderHandle.h"
#include "platform/PathSplitter.h"
#include "platform/Trim.h"

#include <QFileInfo>

namespace {
// Shared by the whole and the streamed copy, so a caller sees the same text whichever way the
// backup failed.
const QString kBackUpFailed = QStringLiteral("バックアップ処理でエラーが発生しました。");
} // namespace

BackUpCopier::BackUpCopier(QObject *owner) : QObject(owner) {}

// Defined here because the header only forward-declares FileWriter, and unique_ptr needs the full
// type to delete one.
BackUpCopier::~BackUpCopier() = default;

// Gives the trimmed source and backup names, deriving the backup's when none
// is set; returns false, with the text where there is one, when either is missing.
bool BackUpCopier::backUpPaths(QString &source, QString &destination)
{
    source = Trim(orgFileName_);
    if (source.isEmpty()) {
        errMsg_ = QStringLiteral("バックアップ対象のファイル名が指定されていません。");
        return false;
    }
    // The derived name is stored, not just used, so that Restore and DeleteBackUp later find the
    // same file. Once set it is not derived again until it is blank.
    if (Trim(backUpFileName_).isEmpty())
        backUpFileName_ = MakeBackUpFileName(source);
    destination = Trim(backUpFileName_);
    // Empty here only when MakeBackUpFileName met a wildcard, which has already put its text in
    // errMsg_.
    return !destination.isEmpty();
}

bool BackUpCopier::BackUp()
{
    QString source;
    QString destination;
    // Cleared before the names are checked, so that a missing name does not leave an earlier
    // copy's system error standing.
    systemError_ = SystemError();
    if (!backUpPaths(source, destination))
        return false;
    if (!CopyFileReplacing(source, destination, &systemError_)) {
        errMsg_ = kBackUpFailed;
        return false;
    }
    return true;
}

bool BackUpCopier::BeginBackUp()
{
    // A copy still pending is given up before the names are even checked, so a failed start leaves
    // none to add to.
    pending_.reset();
    systemError_ = SystemError();
    QString source;
    QString destination;
    if (!backUpPaths(source, destination))
        return false;
    // The copy takes the source's bits and group, never more, as the whole copy does.
    auto writer = std::make_unique<FileWriter>(destination);
    writer->TakeModeFrom(source);
    return beginWith(std::move(writer), QFileInfo(source).isFile());
}

// Works from folder and name alone: backUpFileName_ is neither read nor set, so Restore and
// DeleteBackUp do not learn of this copy.
bool BackUpCopier::BeginBackUp(const FolderHandle &folder, const QString &name,
                               const FileIdentity &source)
{
    pending_.reset();
    systemError_ = SystemError();
    auto writer = std::make_unique<FileWriter>(folder, name);
    writer->TakeModeFrom(Trim(orgFileName_));
    writer->TakeModeFrom(source);
    return beginWith(std::move(writer), source.kind == FileIdentity::Kind::Regular);
}

bool BackUpCopier::beginWith(std::unique_ptr<FileWriter> writer, bool sourceIsFile)
{
    // A source that is no regular file fails before Open is tried. On either failure writer dies
    // here and pending_ stays empty, so AddToBackUp and FinishBackUp return false.
    if (!sourceIsFile || !writer->Open()) {
        systemError_ = writer->LastSystemError();
        errMsg_ = kBackUpFailed;
        return false;
    }
    pending_ = std::move(writer);
    return true;
}

bool BackUpCopier::AddToBackUp(const char *data, qint64 size)
{
    // Leaves errMsg_ and systemError_ alone, so the reason of the failure that ended the copy
    // outlives further calls.
    if (!pending_)
        return false;
    if (!pending_->Write(data, size)) {
        // The reason must be read before reset destroys the writer that holds it.
        systemError_ = pending_->LastSystemError();
        pending_.reset();
        errMsg_ = kBackUpFailed;
        return false;
    }
    return true;
}

bool BackUpCopier::FinishBackUp(bool whole)
{
    if (!pending_)
        return false;
    // Moved out first, so that pending_ is empty whatever the outcome and the writer goes at
    // return. With whole false, Commit is not called at all.
    const std::unique_ptr<FileWriter> writer = std::move(pending_);
    if (!whole || !writer->Commit()) {
        systemError_ = writer->LastSystemError();
        errMsg_ = kBackUpFailed;
        return false;
    }
    return true;
}

void BackUpCopier::CancelBackUp()
{
    pending_.reset();
}

bool BackUpCopier::Restore()
{
    systemError_ = SystemError();
    const QString destination = Trim(orgFileName_);
    if (destination.isEmpty()) {
        errMsg_ = QStringLiteral("復元先のファイル名が指定されていません。");
        return false;
    }
    // No name is derived here: either BackUp has stored one or the caller has set it.
    const QString source = Trim(backUpFileName_);
    if (source.isEmpty()) {
        errMsg_ = QStringLiteral("復元もとのファイル名が指定されていません。");
        return false;
    }
    if (!CopyFileReplacing(source, destination, &systemError_)) {
        errMsg_ = QStringLiteral("復元処理でエラーが発生しました。");
        return false;
    }
    return true;
}

bool BackUpCopier::DeleteBackUp()
{
    const QString target = Trim(backUpFileName_);
    if (target.isEmpty()) {
        errMsg_ = QStringLiteral("削除するファイル名が指定されていません。");
        return false;
    }
    DeleteFileAt(target); // a failed deletion is not reported
    return true;
}

QString BackUpCopier::MakeBackUpFileName(const QString &path)
{
    const SplitPathResult parts = SplitPath(path);
    if (parts.parts & WILDCARDS) {
        errMsg_ = QStringLiteral("ファイル名にワイルドカードが含まれています。");
        return QString();
    }
    // The extension is left out, so a path ending in "save.dat" gives "save.BAK", and so does
    // "save.txt" in the same folder.
    QString base = parts.drive + parts.directory + parts.name;
    if (base.isEmpty())
        base = QStringLiteral("~ZEMBKUP");
    return base + QStringLiteral(".BAK");
}
