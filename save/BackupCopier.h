#pragma once
// TZemBackUpFile: copies a file to its backup name (drive, directory and base
// name with ".BAK") before the file is overwritten. Like TZemFileDump it lets
// no error escape: false plus the text in ErrMsg.
#include <QObject>
#include <QString>

class TZemBackUpFile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString OrgFileName READ OrgFileName WRITE SetOrgFileName)
    Q_PROPERTY(QString BackUpFileName READ BackUpFileName WRITE SetBackUpFileName)
    Q_PROPERTY(QString ErrMsg READ ErrMsg)
public:
    explicit TZemBackUpFile(QObject *owner = nullptr);

    QString OrgFileName() const { return orgFileName_; }
    void SetOrgFileName(const QString &name) { orgFileName_ = name; }
    QString BackUpFileName() const { return backUpFileName_; }
    void SetBackUpFileName(const QString &name) { backUpFileName_ = name; }
    QString ErrMsg() const { return errMsg_; }

    bool BackUp();
    bool Restore();
    bool DeleteBackUp();

    // The backup path derived from path, or "" (with the wildcard text in
    // ErrMsg) when its name or extension holds a wildcard.
    QString MakeBackUpFileName(const QString &path);

private:
    QString orgFileName_;
    QString backUpFileName_;
    QString errMsg_;
};
