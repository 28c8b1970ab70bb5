// The single-instance guard on Windows: the named mutex "AppMutex", refused
// to a second guard in this process and in another one, and free again once
// its holder ends, however it ends.
#include "platform/InstanceGuard.h"

#include "WindowsSupport.h"

#include <QTest>

#include <windows.h>

class TestWindowsInstanceGuard : public QObject {
    Q_OBJECT
private slots:
    void theMutexIsNamedAppMutex()
    {
        InstanceGuard guard;
        QVERIFY(guard.TryAcquire());
        QCOMPARE(guard.HeldPaths(), QStringList{QStringLiteral("AppMutex")});
        // The very name the old program used: opening it finds this one.
        const HANDLE other = ::OpenMutexW(SYNCHRONIZE, FALSE, L"AppMutex");
        QVERIFY(other != nullptr);
        ::CloseHandle(other);
    }

    void aSecondGuardIsRefusedUntilTheFirstEnds()
    {
        auto first = std::make_unique<InstanceGuard>();
        QVERIFY(first->TryAcquire());
        QVERIFY(first->TryAcquire()); // its own again
        InstanceGuard second;
        QVERIFY(!second.TryAcquire());
        QVERIFY(!second.Held());
        first.reset();
        QVERIFY(second.TryAcquire());
    }

    void anotherProcessIsRefused()
    {
        Helper holder = StartHelper({QStringLiteral("guard")});
        QCOMPARE(holder.firstLine, QByteArray("held"));
        InstanceGuard here;
        QVERIFY(!here.TryAcquire());
        Helper second = StartHelper({QStringLiteral("guard")});
        QCOMPARE(second.firstLine, QByteArray("refused"));
        second.finish();
        holder.finish();
        QVERIFY(here.TryAcquire());
        // And the other way round: this process holds it.
        Helper third = StartHelper({QStringLiteral("guard")});
        QCOMPARE(third.firstLine, QByteArray("refused"));
        third.finish();
    }

    void aKilledHolderLeavesNothingBehind()
    {
        Helper holder = StartHelper({QStringLiteral("guard")});
        QCOMPARE(holder.firstLine, QByteArray("held"));
        holder.process->kill();
        QVERIFY(holder.process->waitForFinished(30000));
        InstanceGuard here;
        QVERIFY(here.TryAcquire());
    }
};

QTEST_GUILESS_MAIN(TestWindowsInstanceGuard)
#include "WindowsInstanceGuardTest.moc"
