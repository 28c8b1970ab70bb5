// SIGTERM and SIGHUP reach the GUI thread as a Qt signal, and end the
// program again once no one catches them.
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

void (*HandlerOf(int number))(int)
{
    struct sigaction now = {};
    ::sigaction(number, nullptr, &now);
    return now.sa_handler;
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void eachSignalArrivesOnTheEventLoop()
    {
        TerminationSignals catcher;
        QVERIFY(catcher.Catching());
        QSignalSpy received(&catcher, &TerminationSignals::Received);
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(::raise(SIGTERM), 0);
        // Nothing inside the handler: only the event loop tells.
        QCOMPARE(received.size(), 0);
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
        QCOMPARE(received.at(1).at(0).toInt(), SIGHUP);
        QCOMPARE(received.at(2).at(0).toInt(), SIGTERM);
    }

    void afterwardsTheSignalsAreAsBefore()
    {
        // The test library has handlers of its own: those come back.
        const auto termBefore = HandlerOf(SIGTERM);
        const auto hupBefore = HandlerOf(SIGHUP);
        {
            TerminationSignals catcher;
            QVERIFY(HandlerOf(SIGTERM) != termBefore);
            QVERIFY(HandlerOf(SIGHUP) != hupBefore);
            // One at a time.
            TerminationSignals second;
            QVERIFY(!second.Catching());
        }
        QVERIFY(HandlerOf(SIGTERM) == termBefore);
        QVERIFY(HandlerOf(SIGHUP) == hupBefore);
        TerminationSignals again;
        QVERIFY(again.Catching());
    }

    // Started with nohup, the program keeps going when the terminal goes.
    void anIgnoredHangUpStaysIgnored()
    {
        const auto termBefore = HandlerOf(SIGTERM);
        const auto hupBefore = ::signal(SIGHUP, SIG_IGN);
        {
            TerminationSignals catcher;
            QVERIFY(HandlerOf(SIGHUP) == SIG_IGN);
            QVERIFY(HandlerOf(SIGTERM) != termBefore);
        }
        QVERIFY(HandlerOf(SIGHUP) == SIG_IGN);
        ::signal(SIGHUP, hupBefore);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "TerminationSignalsTest.moc"
