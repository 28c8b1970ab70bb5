// Qt's own texts in Japanese, and Japanese as the default locale.
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool UseJapaneseQtTexts()
{
    static QTranslator *translator = nullptr;
    if (translator != nullptr)
        return !translator->isEmpty();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Owned by the application, so it lives exactly as long as the texts it gives.
    translator = new QTranslator(QCoreApplication::instance());
    // Qt's own folder, else translations/ beside the program, where a
    // program shipped with its Qt (as on Windows) carries them.
    const bool loaded =
        translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || translator->load(QStringLiteral("qtbase_ja"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    return loaded;
}
