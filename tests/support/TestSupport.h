#pragma once
// The fixtures that the suites showing windows share.
#include "FixtureFiles.h"
#include "widgets/MessageLayer.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <QTest>

#include <utility>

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

// Returns the texts of the messages shown since the hook was installed or
// cleared, in order.
inline QStringList ShownTexts()
{
    QStringList texts;
    for (const ShownMessage &message : MessageHook::Shown())
        texts.append(message.text);
    return texts;
}

// Counts the parses of the registry's hive for the lifetime of a scope, as
// the hive's own debug messages tell them.
class HiveParses {
public:
    HiveParses()
    {
        count() = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("korvane.registry.hive.debug=true"));
        previous_ = qInstallMessageHandler(&HiveParses::handle);
    }
    ~HiveParses()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    HiveParses(const HiveParses &) = delete;
    HiveParses &operator=(const HiveParses &) = delete;

    // Returns the parses since the scope began, or since the last Taken().
    int Taken() { return std::exchange(count(), 0); }

private:
    static int &count()
    {
        static int parses = 0;
        return parses;
    }
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &)
    {
        if (qstrcmp(context.category, "korvane.registry.hive") == 0)
            ++count();
    }

    QtMessageHandler previous_ = nullptr;
};

// Scripts the message layer for the lifetime of one test.
class ScopedMessageHook {
public:
    ScopedMessageHook() { MessageHook::Install(FailOnUnexpectedQuestion); }
    ~ScopedMessageHook() { MessageHook::Remove(); }
    ScopedMessageHook(const ScopedMessageHook &) = delete;
    ScopedMessageHook &operator=(const ScopedMessageHook &) = delete;
};
