#pragma once
// Skips the running test function on Windows with its reason, and does
// nothing elsewhere: a check of Linux's own behaviour stays in the body it
// belongs to, and the reason, compiled on both systems, says why Windows
// cannot run it.
#include <QTest>

#ifdef Q_OS_WIN
#define SKIP_ON_WINDOWS(reason) QSKIP(reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(reason)
#endif
