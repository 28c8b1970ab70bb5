#pragma once
// The open-file dialog of the editors, with a test seam for the next name.
// Linux: Qt's own dialog. Windows: the system's dialog (GetOpenFileNameW),
// with its read-only check box, as the old program showed it.
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

class OpenDialog : public QObject {
    Q_OBJECT
public:
    explicit OpenDialog(QObject *owner = nullptr);

    // "Description|pattern" pairs, as the old framework wrote them.
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter) { filter_ = filter; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }

    // The registry key whose string value LastFolder holds the folder of the
    // save last opened; the dialog starts there (while it exists). Without
    // one (or with no key): Linux starts in the current folder; Windows
    // passes no folder, and the system chooses as it did for the old
    // program (never the program's own folder on purpose).
    QString FolderKey() const { return folderKey_; }
    void SetFolderKey(const QString &key) { folderKey_ = key; }
    // The folder the dialog starts in now; empty on Windows when none is
    // remembered.
    QString StartFolder() const;
    // Keeps the folder of the named file as LastFolder; a store the registry
    // refuses is no failure of the open.
    void RememberFolderOf(const QString &fileName) const;

    // Shows the dialog over parent. True when a name was chosen; a cancelled
    // dialog leaves FileName as it was. A typed name of a file that does not
    // exist is returned as well. The name is in Qt's form ("/" between
    // folders) on both systems.
    bool Execute(QWidget *parent);

    // The test seam: while installed, Execute shows nothing and takes the
    // next queued name ("" cancels); each request is recorded.
    class Hook {
    public:
        static void Install();
        static void Remove();
        static void QueueName(const QString &name); // empty: cancel
        static QStringList FiltersShown();
        // The folder each request would have started in.
        static QStringList FoldersShown();
    };

private:
    // LastFolder under the key, when it names a folder that exists; else "".
    QString rememberedFolder() const;
    // The system's dialog; as Execute.
    bool showDialog(QWidget *parent);

    QString filter_;
    QString fileName_;
    QString folderKey_;
};
