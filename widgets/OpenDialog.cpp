// The editors' open-file dialog: what both systems share (the remembered
// folder, the test seam); the dialog itself is each system's.
#include "widgets/OpenDialog.h"

#include "platform/Exception.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One state for the whole process, shared by every dialog. The names are a queue taken from the
// front; the two records grow together, one entry for each Execute.
struct HookState {
    bool installed = false;
    QStringList names;
    QStringList filtersShown;
    QStringList foldersShown;
};

const QString kLastFolder = QStringLiteral("LastFolder");

HookState &TheHookState()
{
    static HookState state;
    return state;
}

} // namespace

OpenDialog::OpenDialog(QObject *owner) : QObject(owner) {}

QString OpenDialog::rememberedFolder() const
{
    if (!folderKey_.isEmpty()) {
        Registry registry;
        registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(folderKey_, false)) {
            try {
                const QString folder = registry.ReadString(kLastFolder);
                // A relative path would depend on the current folder, and a kept folder may be
                // gone by now; both count as none.
                if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
                    return folder;
            } catch (const Exception &) {
                // None kept yet, or not a text: none, as the first time.
            }
        }
    }
    return QString();
}

void OpenDialog::RememberFolderOf(const QString &fileName) const
{
    if (folderKey_.isEmpty() || fileName.isEmpty())
        return;
    // A relative name is resolved against the current folder here, since rememberedFolder accepts
    // absolute paths only.
    const QString folder = QFileInfo(fileName).absolutePath();
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(folderKey_, true))
        return;
    try {
        registry.WriteString(kLastFolder, folder);
    } catch (const Exception &) {
        // The next dialog starts where the first one did.
    }
}

bool OpenDialog::Execute(QWidget *parent)
{
    HookState &state = TheHookState();
    if (state.installed) {
        // Recorded before the queue is looked at, so a cancelled request counts too.
        state.filtersShown.append(filter_);
        state.foldersShown.append(StartFolder());
        // An empty queue cancels just as a queued empty name does, and fileName_ stays as it was.
        const QString name = state.names.isEmpty() ? QString() : state.names.takeFirst();
        if (name.isEmpty())
            return false;
        fileName_ = name;
        return true;
    }

    return showDialog(parent);
}

void OpenDialog::Hook::Install()
{
    // Starts from a fresh state, so names must be queued after Install; earlier ones are dropped.
    TheHookState() = HookState{};
    TheHookState().installed = true;
}

void OpenDialog::Hook::Remove()
{
    // The records go as well: read them before Remove.
    TheHookState() = HookState{};
}

void OpenDialog::Hook::QueueName(const QString &name)
{
    TheHookState().names.append(name);
}

QStringList OpenDialog::Hook::FiltersShown()
{
    return TheHookState().filtersShown;
}

QStringList OpenDialog::Hook::FoldersShown()
{
    return TheHookState().foldersShown;
}
