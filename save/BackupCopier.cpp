/*
 * Copies a file to a backup name, copies it back and deletes the backup, each step working on the
 * two names held in the object. BackUp derives the backup's name when none is set and stores it,
 * which is how Restore and DeleteBackUp find the file afterwards. Each operation trims the names
 * first and returns false, with a text in errMsg_, when one is missing. A success does not clear
 * errMsg_, so the text counts only after a false.
 */
#include "save/BackupCopier.h"

#include "platform/FileCopy.h"
#include "platform/PathSplitter.h"
#include "platform/Trim.h"

TZemBackUpFile::TZemBackUpFile(QObject *owner) : QObject(owner) {}

bool TZemBackUpFile::BackUp()
{
    const QString source = Trim(orgFileName_);
    if (source.isEmpty()) {
        errMsg_ = QStringLiteral("バックアップ対象のファイル名が指定されていません。");
        return false;
    }
    if (Trim(backUpFileName_).isEmpty())
        backUpFileName_ = MakeBackUpFileName(source);
    const QString destination = Trim(backUpFileName_);
    // Empty only when the derivation met a wildcard; its text is already in errMsg_.
    if (destination.isEmpty())
        return false;
    if (!CopyFileReplacing(source, destination)) {
        errMsg_ = QStringLiteral("バックアップ処理でエラーが発生しました。");
        return false;
    }
    return true;
}

bool TZemBackUpFile::Restore()
{
    const QString destination = Trim(orgFileName_);
    if (destination.isEmpty()) {
        errMsg_ = QStringLiteral("復元先のファイル名が指定されていません。");
        return false;
    }
    // Unlike BackUp, this derives no name when none is set.
    const QString source = Trim(backUpFileName_);
    if (source.isEmpty()) {
        errMsg_ = QStringLiteral("復元もとのファイル名が指定されていません。");
        return false;
    }
    if (!CopyFileReplacing(source, destination)) {
        errMsg_ = QStringLiteral("復元処理でエラーが発生しました。");
        return false;
    }
    return true;
}

bool TZemBackUpFile::DeleteBackUp()
{
    const QString target = Trim(backUpFileName_);
    if (target.isEmpty()) {
        errMsg_ = QStringLiteral("削除するファイル名が指定されていません。");
        return false;
    }
    DeleteFileAt(target); // a failed deletion is not reported
    return true;
}

QString TZemBackUpFile::MakeBackUpFileName(const QString &path)
{
    const SplitPathResult parts = SplitPath(path);
    if (parts.parts & WILDCARDS) {
        errMsg_ = QStringLiteral("ファイル名にワイルドカードが含まれています。");
        return QString();
    }
    QString base = parts.drive + parts.directory + parts.name;
    if (base.isEmpty())
        base = QStringLiteral("~ZEMBKUP");
    return base + QStringLiteral(".BAK");
}
