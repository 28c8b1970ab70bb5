// The list shows the save's kept versions when 以前の版を開く… opens it.
#include "editor/VersionList.h"

#include "editor/LocalTimeText.h"
#include "save/SaveImage.h"
#include "widgets/MessageLayer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Turns a save's kept versions into rows of text, lets the user pick one in a modal dialog and
// returns the bytes of the picked version. OpenVersion runs the steps in order: listing, rows,
// Pick, then reading the chosen name from the history. Each row carries its version's name beside
// the shown texts, so the choice never has to be parsed back from them. One hook state, shared by
// the whole program, can answer Pick in place of the dialog.
const QString kTitle = QStringLiteral("以前の版を開く");
const QString kDamaged = QStringLiteral("壊れています（保存したときの内容と違います）");
const QString kUnreadable = QStringLiteral("この版を読み込めませんでした。");
const QString kNote = QStringLiteral("%1 の以前の版です。選んだ版は、書き込んでいない変更として"
                                     "読み込まれ、「ファイル書き込み」でファイルに書き込まれます。");

struct HookState {
    bool installed = false;
    QStringList picks;
    QList<VersionList::Offer> offers;
};

// The local static is built at the first call, so Pick and the hook functions share one state
// whatever the initialisation order.
HookState &TheHookState()
{
    static HookState state;
    return state;
}

// Appends the names of the slots of table that differ, joined by "・".
void AppendSlotNames(QString &text, const SaveLayout::SaveDifferences &differences,
                     const SaveLayout::SlotTable &table, const QString &label)
{
    // -1 means that no slot is named yet. One slot may differ in several fields, and comparing
    // with the last slot names it once: slots 0, 0, 2 give two names. This needs a slot's
    // differences to stand next to each other.
    int last = -1;
    for (const SaveLayout::FieldDifference &difference : differences.fields) {
        // Tables are told apart by address, so a difference must point to the very object that is
        // passed in here.
        if (difference.table != &table || difference.slot == last)
            continue;
        if (last >= 0)
            text += u'・';
        else {
            if (!text.isEmpty())
                text += QStringLiteral(" / ");
            text += label;
        }
        last = difference.slot;
        const QStringList &captions = SaveLayout::TabCaptions();
        if (last < captions.size())
            text += captions.at(last);
    }
}

// Returns the size as the list shows it, "28,672 バイト".
QString SizeText(qint64 size, const QString &separator)
{
    QString digits = QString::number(size);
    if (size >= 0) {
        // Works from the right, so an insertion leaves the positions still to come unchanged:
        // 1234567 gets a separator at 4, then at 1, giving 1,234,567. Three digits start at 0 and
        // get none. A negative size is skipped, as its sign would count as a digit.
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, separator);
    }
    return digits + QStringLiteral(" バイト");
}

} // namespace

QString DescribeDifferences(const SaveLayout::SaveDifferences &differences)
{
    if (differences.Empty())
        return QStringLiteral("違いなし");
    QString text;
    text.reserve(64);
    AppendSlotNames(text, differences, SaveLayout::CharacterTable(), QStringLiteral("人物 "));
    AppendSlotNames(text, differences, SaveLayout::MechaTable(), QStringLiteral("機体 "));
    if (differences.otherBytes > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" / ");
        text += QStringLiteral("その他 ") + QString::number(differences.otherBytes)
                + QStringLiteral(" バイト");
    }
    return text;
}

QList<VersionListRow> VersionListRows(const QList<ListedVersion> &listed)
{
    // The locale is fixed, so sizes look the same whatever the system's language.
    const QString separator = QLocale(QLocale::Japanese, QLocale::Japan).groupSeparator();
    // One object serves all rows, so neighbouring versions from the same hour share its stored
    // offset.
    LocalTimeText times;
    QList<VersionListRow> rows;
    rows.reserve(listed.size());
    // Walks backwards, so the last entry listed becomes the top row, where the dialog starts
    // looking for its preselection.
    for (auto entry = listed.crbegin(); entry != listed.crend(); ++entry) {
        const SaveVersion &version = entry->version;
        VersionListRow row;
        row.name = version.name;
        row.time = times.Of(version.time);
        row.size = SizeText(version.size, separator);
        row.damaged = version.damaged;
        // Damage outranks any comparison. Without damage, an entry that holds no differences is
        // shown as unreadable, not as unchanged.
        row.differences = row.damaged          ? kDamaged
                          : entry->differences ? DescribeDifferences(*entry->differences)
                                               : QStringLiteral("読み込めません");
        rows.append(std::move(row));
    }
    return rows;
}

VersionList::VersionList(QWidget *owner, const QString &savePath, const QList<VersionListRow> &rows)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("VersionList"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // A dialog is a window of its own and does not inherit its owner's font by itself.
    if (owner != nullptr)
        setFont(owner->font());

    auto *note = new QLabel(this);
    // Keeps a path that contains markup characters from being read as rich text.
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setText(kNote.arg(savePath));

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("VersionTable"));
    // A screen reader names the list as it names the window.
    table_->setAccessibleName(kTitle);
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setAllColumnsShowFocus(true);
    table_->setHeaderLabels({QStringLiteral("保存した日時"), QStringLiteral("大きさ"),
                             QStringLiteral("今のファイルとの違い")});
    for (const VersionListRow &row : rows) {
        auto *item = new QTreeWidgetItem(table_, {row.time, row.size, row.differences});
        // Chosen() reads the name back from this role.
        item->setData(0, Qt::UserRole, row.name);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, row.name);
        item->setToolTip(2, row.differences);
        // Shows a damaged version, but never offers to open it.
        if (row.damaged)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    table_->header()->setStretchLastSection(true);
    // The columns are measured after the rows are in, so that their contents count.
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(1);

    auto *buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    // Stays disabled until a selection arrives. The connection below must exist before the
    // preselection at the end, whose signal enables the button.
    open_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTreeWidget::itemSelectionChanged, this,
            [this] { open_->setEnabled(!Chosen().isEmpty()); });
    connect(table_, &QTreeWidget::itemActivated, this, [this] {
        if (!Chosen().isEmpty())
            accept();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(std::max(480, sizeHint().width()), 280);

    // The newest version that can be opened starts selected and focused, so
    // that Enter opens it and the arrows move from it.
    for (int i = 0; i < table_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = table_->topLevelItem(i);
        // When every row is damaged, nothing gets selected and the open button stays disabled.
        if (item->flags() & Qt::ItemIsSelectable) {
            table_->setCurrentItem(item);
            break;
        }
    }
    table_->setFocus(Qt::OtherFocusReason);
}

QString VersionList::Chosen() const
{
    const QList<QTreeWidgetItem *> picked = table_->selectedItems();
    return picked.isEmpty() ? QString() : picked.first()->data(0, Qt::UserRole).toString();
}

// Returns the picked name, or nullopt when the user cancels. With the hook installed no window
// appears.
std::optional<QString> VersionList::Pick(QWidget *owner, const QString &savePath,
                                         const QList<VersionListRow> &rows)
{
    HookState &state = TheHookState();
    if (state.installed) {
        state.offers.append({kTitle, savePath, rows});
        // An exhausted queue and a queued empty name both count as cancelling. The offer is
        // recorded before this, so cancelled picks show up in Offers() too.
        const QString name = state.picks.isEmpty() ? QString() : state.picks.takeFirst();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
    VersionList list(owner, savePath, rows);
    if (list.exec() != QDialog::Accepted || list.Chosen().isEmpty())
        return std::nullopt;
    return list.Chosen();
}

// Returns nullopt when no version is kept, when the user cancels and when reading fails; only the
// last shows a message. chosenName is written only on success, so otherwise it keeps the caller's
// value.
std::optional<QByteArray> VersionList::OpenVersion(QWidget *owner, const QString &savePath,
                                                   const QByteArray &fallback, QString *chosenName)
{
    const SaveHistory history(savePath);
    // The file now is read only where the versions' records cannot tell it.
    const QList<ListedVersion> listed = HistoryListing::Of(history, [&]() -> std::optional<QByteArray> {
        SaveImage file;
        file.SetFileName(savePath);
        // If the file cannot be loaded, the versions are compared with the caller's bytes instead.
        return file.Load() ? file.Bytes() : fallback;
    });
    if (listed.isEmpty())
        return std::nullopt;
    const std::optional<QString> chosen = Pick(owner, savePath, VersionListRows(listed));
    if (!chosen)
        return std::nullopt;
    const std::optional<QByteArray> bytes = history.Read(*chosen);
    if (!bytes)
        ShowMessage(kUnreadable);
    else if (chosenName != nullptr)
        *chosenName = *chosen;
    return bytes;
}

void VersionList::Hook::Install()
{
    // Starts from a fresh state, so names must be queued after Install; earlier ones are dropped.
    TheHookState() = HookState{};
    TheHookState().installed = true;
}

void VersionList::Hook::Remove()
{
    // Clears the offers as well, so they must be fetched before this. Later picks show the real
    // dialog again.
    TheHookState() = HookState{};
}

void VersionList::Hook::QueuePick(const QString &name)
{
    // Names are used up in the order they were queued, one for each Pick.
    TheHookState().picks.append(name);
}

QList<VersionList::Offer> VersionList::Hook::Offers()
{
    return TheHookState().offers;
}
