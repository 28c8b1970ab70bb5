// The measuring parent's pipe on Linux: descriptor 3.
#include "ParentSignal.h"

#include <unistd.h>

bool SignalParent()
{
    const char byte = 1;
    return ::write(3, &byte, 1) == 1;
}
