// The yardstick for korvane-cli's start: a bare Qt Core program that prints
// one line and ends.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "KORVANE\n";
    return 0;
}
