// The open dialog on Windows: the system's own (GetOpenFileNameW), as the
// old program showed it. Explorer-style, its read-only check box shown (its
// state is not used), and a typed name of a file that does not exist
// returned; no title, no default extension, and a starting folder only
// when one is remembered.
#include "widgets/OpenDialog.h"

#include <QDir>
#include <QWidget>

#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

namespace {

// Room for a name of any length the system takes (the long-path limit).
constexpr size_t kNameRoom = 32768;

// "Description|pattern|..." becomes the system's list: each part ended by
// a zero character, the list by a second one.
std::wstring SystemFilter(const QString &filter)
{
    std::wstring list;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        list += parts[i].toStdWString();
        list += L'\0';
        list += parts[i + 1].toStdWString();
        list += L'\0';
    }
    list += L'\0';
    return list;
}

} // namespace

QString OpenDialog::StartFolder() const
{
    return rememberedFolder();
}

bool OpenDialog::showDialog(QWidget *parent)
{
    const std::wstring filter = SystemFilter(filter_);
    const std::wstring folder = QDir::toNativeSeparators(StartFolder()).toStdWString();
    std::vector<wchar_t> name(kNameRoom, L'\0');
    const std::wstring given = QDir::toNativeSeparators(fileName_).toStdWString();
    if (given.size() < kNameRoom)
        given.copy(name.data(), given.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = parent != nullptr ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    dialog.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(kNameRoom);
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // Nothing else, as the old program had it: no OFN_HIDEREADONLY (the
    // check box shows), no OFN_FILEMUSTEXIST (a typed missing name comes
    // back).
    dialog.Flags = OFN_EXPLORER;
    if (!GetOpenFileNameW(&dialog))
        return false; // cancelled, or the system could not show it
    // In Qt's form, as Qt's own dialog gives a name and the Linux part
    // does: the editor brings every name it is given into one form.
    fileName_ = QDir::fromNativeSeparators(QString::fromWCharArray(name.data()));
    return !fileName_.isEmpty();
}
