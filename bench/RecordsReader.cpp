// The yardstick for listing a save's history: a bare Qt Core program that
// reads the version records alone (the records file of the history folder
// it is given, and any changes kept beside its versions) and prints how many
// bytes they hold.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    const QDir folder(arguments.at(1));
    qint64 total = 0;
    for (const QString &name :
         folder.entryList({QStringLiteral("records"), QStringLiteral("*.changes")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        total += file.readAll().size();
    }
    QTextStream(stdout) << total << " bytes of records\n";
    return 0;
}
