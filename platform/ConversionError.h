#pragma once
// The failure a text that is no integer raises (IntegerConversion.h).
#include "platform/Exception.h"

class ConversionError : public Exception {
public:
    using Exception::Exception;
};
