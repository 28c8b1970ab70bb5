// The old faces' names mapped to the Japanese gothic faces Debian has.
#include "widgets/FontSubstitutions.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

#include <utility>

#ifdef KORVANE_FONT_ALIASES
#include <qpa/qplatformfontdatabase.h>
#endif

namespace {

struct Face {
    QStringList names;   // as the windows name it
    QStringList gothics; // the faces that stand in, best first
};

QList<Face> Faces()
{
    return {
        {{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")},
         {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}},
        {{QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic")},
         {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
          QStringLiteral("Noto Sans CJK JP")}},
    };
}

#ifdef KORVANE_FONT_ALIASES
// The first of the gothics installed, or an empty name.
QString InstalledGothic(const Face &face, const QStringList &installed)
{
    for (const QString &gothic : face.gothics) {
        if (installed.contains(gothic, Qt::CaseInsensitive))
            return gothic;
    }
    return QString();
}

// The names become other names of the installed gothic, so a font of that
// name is found at once. A substitution first looks for the name itself and,
// not finding it, asks fontconfig for a whole list of fallbacks at every
// size, weight and script the windows use: most of the start-up's own time.
// Returns the faces left to substitute.
QList<Face> RegisterAliases()
{
    const QStringList installed = QFontDatabase::families();
    QList<Face> left;
    for (const Face &face : Faces()) {
        const QString gothic = InstalledGothic(face, installed);
        if (gothic.isEmpty()) {
            left.append(face);
            continue;
        }
        for (const QString &name : face.names)
            QPlatformFontDatabase::registerAliasToFontFamily(gothic, name);
    }
    return left;
}
#endif

} // namespace

void RegisterFontSubstitutions()
{
    QList<Face> substituted = Faces();
#ifdef KORVANE_FONT_ALIASES
    if (qGuiApp != nullptr) {
        substituted = RegisterAliases();
        // A rebuilt font database has forgotten them.
        static bool watching = false;
        if (!watching) {
            watching = true;
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             [] { RegisterAliases(); });
        }
    }
#endif
    for (const Face &face : std::as_const(substituted)) {
        for (const QString &name : face.names)
            QFont::insertSubstitutions(name, face.gothics);
    }
}
