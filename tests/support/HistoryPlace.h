#pragma once
// A temporary place for saves and their history, for the save folder's
// suites: the history under "data" (XDG_DATA_HOME points there), the saves
// in "game".
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class HistoryPlace {
public:
    // Makes a new place and points the history at it; false when it cannot be made.
    bool Make()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            return false;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_->filePath(QStringLiteral("data"))));
        return QDir().mkpath(dir_->filePath(QStringLiteral("game")));
    }
    // Returns the place's own folder, and where name is inside it.
    QString Folder() const { return dir_->path(); }
    QString Path(const QString &name) const { return dir_->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
