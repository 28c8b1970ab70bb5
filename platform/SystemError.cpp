// The system's reason: what both systems share.
#include "platform/SystemError.h"

#include <cstring>

QString SystemError::Text() const
{
    // The C library's text of the errno number on both systems: Qt's
    // qt_error_string reads a number as a Windows error code there, so that
    // EACCES (13) would read "Invalid data." and ENOSPC (28) "Out of paper.".
    return code_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(code_));
}
