// Shows the editors' open dialog once, as ファイル読み込み shows it, and
// tells what it showed and returned:
//   OpenDialogRunner OUT [FOLDER]   FOLDER: remembered as the folder of the
//                                   save last opened, first
// Into OUT (UTF-8 lines), once the dialog is up: "readonly V TEXT" (the
// read-only check box: V 1 when it is shown) and "filter TEXT" (the file
// type shown); then "chosen NAME" or "cancelled".
#include "widgets/OpenDialog.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <windows.h>

#include <dlgs.h>

namespace {

QFile out;

void Say(const QString &line)
{
    out.write((line + u'\n').toUtf8());
    out.flush();
}

QString TextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return QString::fromWCharArray(text);
}

BOOL CALLBACK FindOpenDialog(HWND window, LPARAM found)
{
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (IsWindowVisible(window) && wcscmp(kind, L"#32770") == 0) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    out.setFileName(arguments.at(1));
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    OpenDialog dialog;
    dialog.SetFilter(QStringLiteral("セーブデータ（Save*.fts）|save*.fts"));
    dialog.SetFolderKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"));
    if (arguments.size() > 2)
        dialog.RememberFolderOf(arguments.at(2) + QStringLiteral("/save0.fts"));

    // Runs inside the dialog's own message loop, on this thread.
    QTimer probe;
    probe.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, [&probe] {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindOpenDialog, reinterpret_cast<LPARAM>(&found));
        if (found == nullptr)
            return;
        probe.stop();
        const HWND readOnly = GetDlgItem(found, chx1);
        Say(QStringLiteral("readonly %1 %2")
                .arg(readOnly != nullptr && IsWindowVisible(readOnly) ? 1 : 0)
                .arg(readOnly != nullptr ? TextOf(readOnly) : QString()));
        Say(QStringLiteral("filter ") + TextOf(GetDlgItem(found, cmb1)));
    });
    probe.start();
    if (dialog.Execute(nullptr))
        Say(QStringLiteral("chosen ") + dialog.FileName());
    else
        Say(QStringLiteral("cancelled"));
    return 0;
}
