// Opens the about box by itself, as an editor window would, for a look at it.
//   about_preview [--shot FILE MS]...
// Each --shot grabs the box into FILE (PNG) MS milliseconds after it opened;
// after the last one the box is closed. Without --shot it stays until closed.
#include "about/AboutBox.h"
#include "widgets/CreatedForm.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    AboutBox::RegisterPictures();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/mainicon.ico")));

    struct Shot {
        QString file;
        int ms;
    };
    QList<Shot> shots;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--shot") && i + 2 < args.size()) {
            shots.append({args[i + 1], args[i + 2].toInt()});
            i += 2;
        } else {
            std::fprintf(stderr, "usage: about_preview [--shot FILE MS]...\n");
            return 2;
        }
    }

    auto *box = new CreatedForm<AboutBox>;
    int last = 0;
    for (const Shot &shot : shots) {
        QTimer::singleShot(shot.ms, box, [box, shot] {
            if (!box->grab().save(shot.file))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(shot.file));
        });
        last = std::max(last, shot.ms);
    }
    if (!shots.isEmpty())
        QTimer::singleShot(last + 200, box, [box] { box->close(); });
    box->exec();
    delete box;
    return 0;
}
