// The editors' open-file dialog, on QFileDialog.
#include "widgets/OpenDialog.h"

#include "platform/Exception.h"
#include "platform/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QList>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

namespace {

struct HookState {
    bool installed = false;
    QStringList names;
    QStringList filtersShown;
    QStringList foldersShown;
};

const QString kLastFolder = QStringLiteral("LastFolder");

HookState &hook()
{
    static HookState state;
    return state;
}

// "Description|pattern|..." becomes Qt's "Description (pattern)" entries;
// the description alone is shown, as the old dialog did.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

// Qt's file model writes sizes and dates in the environment's locale and
// calls a folder "Folder"; the dialog shows them as the rest of its texts,
// in the default locale the program gives.
class DefaultLocaleColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case 1: return folder ? QString() : QLocale().formattedDataSize(files->size(source));
        case 2:
            if (folder)
                return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
            break;
        case 3: return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default: break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

OpenDialog::OpenDialog(QObject *owner) : QObject(owner) {}

QString OpenDialog::StartFolder() const
{
    if (!folderKey_.isEmpty()) {
        Registry registry;
        registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(folderKey_, false)) {
            try {
                const QString folder = registry.ReadString(kLastFolder);
                if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
                    return folder;
            } catch (const Exception &) {
                // None kept yet, or not a text: the current folder, as the first time.
            }
        }
    }
    return QDir::currentPath();
}

void OpenDialog::RememberFolderOf(const QString &fileName) const
{
    if (folderKey_.isEmpty() || fileName.isEmpty())
        return;
    const QString folder = QFileInfo(fileName).absolutePath();
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(folderKey_, true))
        return;
    try {
        registry.WriteString(kLastFolder, folder);
    } catch (const Exception &) {
        // The next dialog starts in the current folder, as the first one did.
    }
}

bool OpenDialog::Execute(QWidget *parent)
{
    HookState &state = hook();
    if (state.installed) {
        state.filtersShown.append(filter_);
        state.foldersShown.append(StartFolder());
        const QString name = state.names.isEmpty() ? QString() : state.names.takeFirst();
        if (name.isEmpty())
            return false;
        fileName_ = name;
        return true;
    }

    QFileDialog dialog(parent);
    // Qt's own dialog, so that a typed name of a file that does not exist
    // comes back as it was typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名(&N):"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く(&O)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    // The dialog takes the model as its own.
    dialog.setProxyModel(new DefaultLocaleColumns(&dialog));
    const QStringList filters = nameFilters(filter_);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDirectory(StartFolder());
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    // Room for the Japanese size, type and date texts, which Qt's default
    // widths cut short.
    dialog.resize(760, 460);
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        view->header()->resizeSection(1, 90);
        view->header()->resizeSection(2, 170);
        view->header()->resizeSection(3, 150);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName_ = chosen.first();
    return true;
}

void OpenDialog::Hook::Install()
{
    hook() = HookState{};
    hook().installed = true;
}

void OpenDialog::Hook::Remove()
{
    hook() = HookState{};
}

void OpenDialog::Hook::QueueName(const QString &name)
{
    hook().names.append(name);
}

QStringList OpenDialog::Hook::FiltersShown()
{
    return hook().filtersShown;
}

QStringList OpenDialog::Hook::FoldersShown()
{
    return hook().foldersShown;
}
