// The system's reason on Windows: GetLastError() as the errno number that
// names the same reason, so that one text serves both systems.
#include "platform/SystemError.h"

#include <windows.h>

#include <cerrno>

SystemError SystemError::Last()
{
    switch (::GetLastError()) {
    case ERROR_SUCCESS: return SystemError();
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return SystemError(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: return SystemError(EACCES);
    case ERROR_WRITE_PROTECT: return SystemError(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return SystemError(ENOSPC);
    case ERROR_FILE_TOO_LARGE: return SystemError(EFBIG);
    case ERROR_PIPE_BUSY: return SystemError(EBUSY);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return SystemError(EEXIST);
    case ERROR_DIRECTORY: return SystemError(ENOTDIR);
    case ERROR_FILENAME_EXCED_RANGE: return SystemError(ENAMETOOLONG);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return SystemError(ENOMEM);
    default: return SystemError();
    }
}
