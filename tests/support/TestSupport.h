#pragma once
// Fixtures shared by the suites.
#include "platform/Messages.h"

#include <QByteArray>
#include <QString>

// Scripts the message layer for the lifetime of one test.
class ScopedMessageHook {
public:
    ScopedMessageHook() { MessageHook::Install(); }
    ~ScopedMessageHook() { MessageHook::Remove(); }
    ScopedMessageHook(const ScopedMessageHook &) = delete;
    ScopedMessageHook &operator=(const ScopedMessageHook &) = delete;
};

QByteArray ReadWholeFile(const QString &path);
void WriteWholeFile(const QString &path, const QByteArray &bytes);
