// The entry: refuses a second instance, then runs the selection window as the
// main window until it closes. The exit code is 0 on every path.
#include "app/Unit1.h"
#include "KorvaneResources.h"
#include "platform/Fonts.h"
#include "platform/InstanceGuard.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The guard is taken before any window exists; the kernel holds it until
    // this process ends, however it ends.
    InstanceGuard guard;
    const bool firstInstance = guard.TryAcquire();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvane"));
    RegisterFontSubstitutions();
    KorvaneResources::Init();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/mainicon.ico")));

    if (!firstInstance) {
        ShowMessage(QStringLiteral("すでに起動しています"));
        return 0;
    }

    try {
        Form1 = new TForm1;
        Form1->show();
        QApplication::exec();
    } catch (const Exception &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    delete Form1;
    Form1 = nullptr;
    return 0;
}
