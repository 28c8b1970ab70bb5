// The system's reason on Linux: errno as the failed call left it.
#include "platform/SystemError.h"

#include <cerrno>

SystemError SystemError::Last()
{
    return SystemError(errno);
}
