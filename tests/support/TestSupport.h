#pragma once
// Fixtures shared by the suites that show windows.
#include "FixtureFiles.h"
#include "platform/MessageLayer.h"

#include <QByteArray>
#include <QTest>

// A question that no test queued an answer for fails the running test,
// naming the question; outside a test function (in a child process) it
// stops the process with that text.
inline void FailOnUnexpectedQuestion(const ShownMessage &question)
{
    const QByteArray text = QStringLiteral("A question no test expected: \"%1\" (%2)")
                                .arg(question.text, question.caption)
                                .toUtf8();
    if (QTest::currentTestFunction() == nullptr)
        qFatal("%s", text.constData());
    QTest::qFail(text.constData(), __FILE__, __LINE__);
}

// Scripts the message layer for the lifetime of one test.
class ScopedMessageHook {
public:
    ScopedMessageHook() { MessageHook::Install(FailOnUnexpectedQuestion); }
    ~ScopedMessageHook() { MessageHook::Remove(); }
    ScopedMessageHook(const ScopedMessageHook &) = delete;
    ScopedMessageHook &operator=(const ScopedMessageHook &) = delete;
};
