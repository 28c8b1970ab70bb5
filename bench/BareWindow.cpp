// The yardstick for start-up: a bare Qt program that shows one empty window,
// with the same idle probe as the program's start-up.
#include "IdleProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    IdleProbe probe;
    QWidget window;
    window.show();
    return app.exec();
}
