#pragma once
// Copies a file to its backup name (drive, directory and base
// name with ".BAK") before the file is overwritten. Like SaveImage it lets
// no error escape: false plus the text in ErrMsg.
#include "platform/SystemError.h"

#include <QObject>
#include <QString>

#include <memory>

class FileWriter;
class FolderHandle;
struct FileIdentity;

class BackUpCopier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString OrgFileName READ OrgFileName WRITE SetOrgFileName)
    Q_PROPERTY(QString BackUpFileName READ BackUpFileName WRITE SetBackUpFileName)
    Q_PROPERTY(QString ErrMsg READ ErrMsg)
public:
    explicit BackUpCopier(QObject *owner = nullptr);
    ~BackUpCopier() override;

    QString OrgFileName() const { return orgFileName_; }
    void SetOrgFileName(const QString &name) { orgFileName_ = name; }
    QString BackUpFileName() const { return backUpFileName_; }
    void SetBackUpFileName(const QString &name) { backUpFileName_ = name; }
    QString ErrMsg() const { return errMsg_; }
    // Returns the system's reason for the last failed copy, from the writer's call
    // that failed; none when the failure had none (a source that could not
    // be read, a name missing).
    SystemError LastSystemError() const { return systemError_; }

    bool BackUp();
    // These make BackUp's copy from content the caller reads once for several copies:
    // BeginBackUp opens the backup (false, with BackUp's text in ErrMsg,
    // where it cannot be made), AddToBackUp takes the next bytes, and
    // FinishBackUp puts the copy in place, or with whole false (the read
    // failed) drops it with that text. CancelBackUp drops it silently.
    // Until it is finished nothing changes.
    bool BeginBackUp();
    // Does the same with the copy made and renamed at name in an open folder
    // (the one a write holds), taking the bits, owner and group of source as
    // it was opened: no folder swapped on the path meanwhile can send the
    // copy elsewhere or give it another file's bits.
    bool BeginBackUp(const FolderHandle &folder, const QString &name, const FileIdentity &source);
    bool AddToBackUp(const char *data, qint64 size);
    bool FinishBackUp(bool whole);
    void CancelBackUp();
    bool Restore();
    bool DeleteBackUp();

    // Returns the backup path derived from path, or "" (with the wildcard text in
    // ErrMsg) when its name or extension holds a wildcard.
    QString MakeBackUpFileName(const QString &path);

private:
    // Opens writer for the pending copy of source, or gives BackUp's failure.
    bool beginWith(std::unique_ptr<FileWriter> writer, bool sourceIsFile);
    bool backUpPaths(QString &source, QString &destination);

    QString orgFileName_;
    QString backUpFileName_;
    QString errMsg_;
    SystemError systemError_;
    std::unique_ptr<FileWriter> pending_;
};
