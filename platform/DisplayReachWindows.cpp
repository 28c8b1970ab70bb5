// On Windows a program started on a desktop always has that desktop.
#include "platform/DisplayReach.h"

bool DisplayReachable()
{
    return true;
}
