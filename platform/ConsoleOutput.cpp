// What both systems share of the standard handles' device.
#include "platform/ConsoleOutput.h"

qint64 ConsoleOutput::readData(char *, qint64)
{
    return -1;
}
