// The entry of korvane: all of it is KorvaneMain, which the start-up
// benchmark runs too.
#include "app/KorvaneMain.h"

int main(int argc, char *argv[])
{
    return KorvaneMain(argc, argv);
}
