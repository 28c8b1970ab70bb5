// The system's reason: what both systems share.
#include "platform/SystemError.h"

QString SystemError::Text() const
{
    return code_ == 0 ? QString() : qt_error_string(code_);
}
