// The start-up of the program: fonts, pictures, help and translations, then the selection window.
#include "app/Startup.h"

#include "about/AboutBox.h"
#include "app/OpenRequests.h"
#include "app/ProgramEnd.h"
#include "app/SelectionWindow.h"
#include "editor/HelpGuide.h"
#include "platform/ConsoleOutput.h"
#include "platform/DisplayReach.h"
#include "platform/QtTranslation.h"
#include "platform/TerminationSignals.h"
#include "widgets/CreatedForm.h"
#include "widgets/FileIconEngine.h"
#include "widgets/FontSubstitutions.h"
#include "widgets/InstanceHandOver.h"
#include "widgets/MessageLayer.h"
#include "widgets/PictureDecoder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmapCache>
#include <QSessionManager>

#include <memory>

namespace {

// Qt's own key for a picture QPixmap::load has read from a file: the path,
// the file's time and size and the kind of pixmap, each number written as
// hexadecimal digits byte by byte, the low digit first.
template <class Number>
QString HexDigits(Number value)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    QString text;
    for (size_t i = 0; i < sizeof(Number); ++i) {
        const unsigned byte = (quint64(value) >> (8 * i)) & 0xFF;
        text += QChar(kDigits[byte & 0xF]);
        text += QChar(kDigits[byte >> 4]);
    }
    return text;
}

// The group box frame is a picture the style reads by file name, and Qt's
// image reader first opens every image plugin to ask whether it reads PNG:
// about a millisecond, the largest part of the selection window's own
// start-up. Decoded here without the reader and handed to the pixmap cache
// under the key the style's read looks for, it is the same picture without
// the plugins. Should Qt's key differ, the style reads it as before.
void PreloadStylePictures()
{
    QFile file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QImage picture = PictureDecoder::Png(file.readAll());
    if (picture.isNull()) {
        QImageReader reader(file.fileName(), "png");
        reader.setAutoDetectImageFormat(false);
        picture = reader.read();
    }
    if (picture.isNull())
        return;
    const QFileInfo info(file.fileName());
    constexpr uint kPixmapType = 0; // QPlatformPixmap::PixmapType
    const QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath()
                        + HexDigits(uint(info.lastModified().toSecsSinceEpoch()))
                        + HexDigits(quint64(info.size())) + HexDigits(kPixmapType);
    QPixmapCache::insert(key, QPixmap::fromImage(picture));
}

} // namespace

std::optional<int> EndsBeforeWindows(const CommandLine &line, bool firstInstance, char *programName)
{
    int programNameOnly = 1;
    char fallbackName[] = "korvane";
    char *arguments[] = {programName != nullptr ? programName : fallbackName, nullptr};
    switch (line.request) {
    case CommandLine::Request::Help: return PrintAndEnd(CommandLine::HelpText(), arguments[0]);
    case CommandLine::Request::Version: return PrintAndEnd(CommandLine::VersionText(), arguments[0]);
    case CommandLine::Request::Run: break;
    }
    if (!firstInstance && !line.file.isEmpty()) {
        // Sockets need an application object; no display needed for this part.
        QCoreApplication core(programNameOnly, arguments);
        if (InstanceHandOver::Send(line.file))
            return 0;
    }
    // Qt would end the program with an abort; a platform named on purpose
    // (the offscreen one of the suites) is Qt's to try.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !DisplayReachable()) {
        ConsoleOutput(2).write(CommandLine::NoDisplayText().toUtf8());
        return 1;
    }
    return std::nullopt;
}

int PrintAndEnd(const QString &text, char *programName)
{
    ConsoleOutput out(1, ConsoleOutput::Reach::OwnHandleOrParentConsole);
    if (out.isOpen()) {
        out.write(text.toUtf8());
        return 0;
    }
    // Started from a shortcut: there is nowhere to print, so a box shows it.
    int programNameOnly = 1;
    char *arguments[] = {programName, nullptr};
    QApplication app(programNameOnly, arguments);
    ShowMessage(text.trimmed());
    return 0;
}

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("korvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvane"));
    UseJapaneseQtTexts();
    RegisterFontSubstitutions();
    AboutBox::RegisterPictures();
    InstallEditorHelp();
    // The title bar's 16 px get a picture drawn for them, not the 32 px one
    // squeezed. Read when a window system first asks: offscreen, never.
    QApplication::setWindowIcon(QIcon(new FileIconEngine({QStringLiteral(":/mainicon.ico"),
                                                          QStringLiteral(":/mainicon16.png")})));
    PreloadStylePictures();
}

int RunKorvane(bool firstInstance, const CommandLine &line, const QString &lockProblem)
{
    SetUpApplication();

    // An address elsewhere: told, and nothing to hand over or open.
    if (!line.refusal.isEmpty()) {
        ShowMessage(line.refusal);
        if (!firstInstance)
            return 0;
    }
    if (!firstInstance) {
        ShowMessage(QStringLiteral("すでに起動しています"));
        return 0;
    }
    // No private place for the lock: told once, then the program runs, as
    // it did where the mutex could not be made; the change check before
    // every write still asks before another copy's write is overwritten.
    if (!lockProblem.isEmpty())
        ShowMessage(lockProblem);

    // Caught before the first window: an end asked from now on is answered.
    TerminationSignals signalsToEnd;
    ProgramEnd end;
    QObject::connect(&signalsToEnd, &TerminationSignals::Received, &end, &ProgramEnd::Request);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &end, [&end](QSessionManager &session) {
        if (!end.SessionEnding(session.allowsInteraction()))
            session.cancel();
        session.release();
    });

    std::unique_ptr<CreatedForm<SelectionWindow>> selection;
    std::unique_ptr<OpenRequests> requests;
    InstanceHandOver handOver;
    try {
        selection = std::make_unique<CreatedForm<SelectionWindow>>();
        selection->SetFileToOpen(line.file);
        requests = std::make_unique<OpenRequests>(selection.get());
        end.SetOpenRequests(requests.get());
        QObject::connect(&handOver, &InstanceHandOver::FileHandedOver, requests.get(),
                         &OpenRequests::Take);
        handOver.Listen();
        selection->show();
        QApplication::exec();
    } catch (const Exception &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    if (requests)
        requests->Stop();
    end.SetOpenRequests(nullptr);
    requests.reset();
    selection.reset();
    return 0;
}
