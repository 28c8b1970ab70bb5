// Memory hints on Windows: none. Large pages need a privilege a player's
// account does not have, and the hints only ever sped things up.
#include "platform/MemoryHints.h"

void AdviseHugePages(char *data, qint64 size)
{
    Q_UNUSED(data);
    Q_UNUSED(size);
}

void DropCachedCopy(int handle, qint64 length)
{
    Q_UNUSED(handle);
    Q_UNUSED(length);
}
