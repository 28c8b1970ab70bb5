#include "app/Startup.h"

#include "about/AboutBox.h"
#include "app/SelectionWindow.h"
#include "editor/HelpGuide.h"
#include "platform/FontSubstitutions.h"
#include "platform/MessageLayer.h"

#include <QApplication>
#include <QIcon>

int RunKorvane(bool firstInstance)
{
    QApplication::setApplicationName(QStringLiteral("korvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvane"));
    RegisterFontSubstitutions();
    TfrmAboutMan::RegisterPictures();
    InstallEditorHelp();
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
