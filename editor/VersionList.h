#pragma once
// The list shows a save's kept versions, which an editor window offers from
// its status bar: when each was kept, its size, and the slots in which it
// differs from the file now. Picking one gives its name; the window then takes
// its bytes as edits not yet written.
#include "save/HistoryListing.h"
#include "save/SaveDifferences.h"
#include "save/SaveHistory.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QPushButton;
class QTreeWidget;

struct VersionListRow {
    QString name;        // names the version in the history
    QString time;        // holds the local time, "2026/12/20 22:05:01"
    QString size;        // holds the size, "28,672 バイト"
    QString differences; // lists the slots that differ, "人物 主人公・３ / 機体 ５" or "違いなし"
    // Is set when its content no longer matches its record; the row is then
    // marked and not offered.
    bool damaged = false;
};

// Tells where after differs from before, as the list shows it.
QString DescribeDifferences(const SaveLayout::SaveDifferences &differences);

// Returns one row for each version listed (oldest first there), the newest first.
QList<VersionListRow> VersionListRows(const QList<ListedVersion> &listed);

class VersionList : public QDialog {
    Q_OBJECT
public:
    VersionList(QWidget *owner, const QString &savePath, const QList<VersionListRow> &rows);

    QTreeWidget *Table() const { return table_; }
    QPushButton *OpenButton() const { return open_; }
    // Returns the name of the picked version; it is empty while none is picked.
    QString Chosen() const;

    // Shows the list modally over owner. Returns the picked version's name,
    // or nothing when the user cancelled.
    static std::optional<QString> Pick(QWidget *owner, const QString &savePath,
                                       const QList<VersionListRow> &rows);
    // Offers the save's kept versions over owner, their differences told
    // against the file as it is now (or against fallback when the file is
    // unreadable). Returns the picked version's bytes, or nothing when none
    // is kept, the user cancelled, or the version cannot be read, which the
    // user is told. chosenName, when given, gets the picked version's name.
    static std::optional<QByteArray> OpenVersion(QWidget *owner, const QString &savePath,
                                                 const QByteArray &fallback,
                                                 QString *chosenName = nullptr);

    // Holds what one request of Pick offered: the list's caption, the save and its rows.
    struct Offer {
        QString title;
        QString savePath;
        QList<VersionListRow> rows;
    };

    // Lets tests pick: while it is installed, Pick shows nothing and takes the
    // next queued name (a cancel when none is queued or the name is empty),
    // and each request is recorded.
    class Hook {
    public:
        static void Install();
        static void Remove();
        // Queues the name the next Pick takes; an empty name cancels it.
        static void QueuePick(const QString &name);
        static QList<Offer> Offers();
    };

private:
    QTreeWidget *table_ = nullptr;
    QPushButton *open_ = nullptr;
};
