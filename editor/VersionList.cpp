// The list shows the save's kept versions when 以前の版を開く… opens it.
#include "editor/VersionList.h"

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

HookState &TheHookState()
{
    static HookState state;
    return state;
}

QString SlotNames(const SaveLayout::SaveDifferences &differences, const SaveLayout::SlotTable &table)
{
    QStringList names;
    for (const int slot : differences.SlotsOf(table))
        names.append(SaveLayout::TabCaptions().value(slot));
    return names.join(QStringLiteral("・"));
}

} // namespace

QString DescribeDifferences(const SaveLayout::SaveDifferences &differences)
{
    if (differences.Empty())
        return QStringLiteral("違いなし");
    QStringList parts;
    const QString characters = SlotNames(differences, SaveLayout::CharacterTable());
    if (!characters.isEmpty())
        parts.append(QStringLiteral("人物 ") + characters);
    const QString mecha = SlotNames(differences, SaveLayout::MechaTable());
    if (!mecha.isEmpty())
        parts.append(QStringLiteral("機体 ") + mecha);
    if (differences.otherBytes > 0)
        parts.append(QStringLiteral("その他 %1 バイト").arg(differences.otherBytes));
    return parts.join(QStringLiteral(" / "));
}

QList<VersionListRow> VersionListRows(const QList<ListedVersion> &listed)
{
    const QLocale locale(QLocale::Japanese, QLocale::Japan);
    QList<VersionListRow> rows;
    for (auto entry = listed.crbegin(); entry != listed.crend(); ++entry) {
        const SaveVersion &version = entry->version;
        VersionListRow row;
        row.name = version.name;
        row.time = version.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        row.size = locale.toString(version.size) + QStringLiteral(" バイト");
        row.damaged = version.damaged;
        row.differences = row.damaged          ? kDamaged
                          : entry->differences ? DescribeDifferences(*entry->differences)
                                               : QStringLiteral("読み込めません");
        rows.append(row);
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
    if (owner != nullptr)
        setFont(owner->font());

    auto *note = new QLabel(this);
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
        item->setData(0, Qt::UserRole, row.name);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, row.name);
        item->setToolTip(2, row.differences);
        // Shows a damaged version, but never offers to open it.
        if (row.damaged)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    table_->header()->setStretchLastSection(true);
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(1);

    auto *buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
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

std::optional<QString> VersionList::Pick(QWidget *owner, const QString &savePath,
                                         const QList<VersionListRow> &rows)
{
    HookState &state = TheHookState();
    if (state.installed) {
        state.offers.append({kTitle, savePath, rows});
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

std::optional<QByteArray> VersionList::OpenVersion(QWidget *owner, const QString &savePath,
                                                   const QByteArray &fallback, QString *chosenName)
{
    const SaveHistory history(savePath);
    // The file now is read only where the versions' records cannot tell it.
    const QList<ListedVersion> listed = HistoryListing::Of(history, [&]() -> std::optional<QByteArray> {
        SaveImage file;
        file.SetFileName(savePath);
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
    TheHookState() = HookState{};
    TheHookState().installed = true;
}

void VersionList::Hook::Remove()
{
    TheHookState() = HookState{};
}

void VersionList::Hook::QueuePick(const QString &name)
{
    TheHookState().picks.append(name);
}

QList<VersionList::Offer> VersionList::Hook::Offers()
{
    return TheHookState().offers;
}
