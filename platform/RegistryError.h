#pragma once
// The failure a registry value that cannot be read or written raises
// (Registry.h).
#include "platform/Exception.h"

class RegistryError : public Exception {
public:
    using Exception::Exception;
};
