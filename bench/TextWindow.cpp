// A second yardstick for start-up: a bare Qt program whose one window shows
// one line of Japanese text, so that it pays, as the program does, for the
// font database and a Japanese face, and for Qt's own Japanese translation,
// which any Japanese Qt program loads. Not a target; it says how much of the
// program's start-up any window with text costs here.
#include "IdleProbe.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    IdleProbe probe;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QLabel window(QStringLiteral("人物　機体"));
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(15);
    window.setFont(font);
    window.show();
    return app.exec();
}
