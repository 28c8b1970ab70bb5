#pragma once
// Fixtures shared by the suites that show windows.
#include "FixtureFiles.h"
#include "platform/MessageLayer.h"

// Scripts the message layer for the lifetime of one test.
class ScopedMessageHook {
public:
    ScopedMessageHook() { MessageHook::Install(); }
    ~ScopedMessageHook() { MessageHook::Remove(); }
    ScopedMessageHook(const ScopedMessageHook &) = delete;
    ScopedMessageHook &operator=(const ScopedMessageHook &) = delete;
};
