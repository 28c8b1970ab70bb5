// The open dialog on Linux: Qt's own dialog, in Japanese, so that a typed
// name of a file that does not exist comes back as it was typed.
#include "widgets/OpenDialog.h"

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

// "Description|pattern|..." becomes Qt's "Description (pattern)" entries;
// the description alone is shown, as the old dialog did.
QStringList NameFilters(const QString &filter)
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

QString OpenDialog::StartFolder() const
{
    const QString remembered = rememberedFolder();
    return remembered.isEmpty() ? QDir::currentPath() : remembered;
}

bool OpenDialog::showDialog(QWidget *parent)
{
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
    const QStringList filters = NameFilters(filter_);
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
