// The program's entry with one idle probe added that tells the measuring
// parent when the selection window is shown and the event loop idle.
#include "IdleProbe.h"
#include "app/KorvaneMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Owned by the application object, so it goes when the program ends.
    return KorvaneMain(argc, argv, [] { (new IdleProbe)->setParent(qApp); });
}
