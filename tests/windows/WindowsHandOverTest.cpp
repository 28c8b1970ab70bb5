// The hand-over of a second start's file on Windows: the pipe is named per
// user and session, and a file sent by another process reaches the running
// instance, which answers it.
#include "widgets/InstanceHandOver.h"

#include "WindowsSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

class TestWindowsHandOver : public QObject {
    Q_OBJECT
private slots:
    void thePipeIsTheUsersAndTheSessions()
    {
        const QStringList names = InstanceHandOver::ServerNames();
        QCOMPARE(names.size(), 1);
        QVERIFY2(names[0].startsWith(QLatin1String("korvane.open-S-1-5-")), qPrintable(names[0]));
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QVERIFY(handOver.Listening());
        QVERIFY2(handOver.ServerName().endsWith(names[0]), qPrintable(handOver.ServerName()));
    }

    void aFileFromAnotherProcessArrives()
    {
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QSignalSpy handed(&handOver, &InstanceHandOver::FileHandedOver);
        const QString path = QStringLiteral("C:/saves/セーブ/save1.fts");
        Helper sender;
        sender.process->start(QStringLiteral(KORVANE_WINDOWS_HELPER), {QStringLiteral("send"), path});
        QVERIFY(sender.process->waitForStarted(30000));
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, 30000);
        QCOMPARE(handed[0][0].toString(), path);
        // Its answer comes from this event loop.
        QTRY_COMPARE_WITH_TIMEOUT(sender.process->state(), QProcess::NotRunning, 30000);
        QCOMPARE(sender.process->readAllStandardOutput().trimmed(), QByteArray("taken"));
    }

    // A pipe that another program made first under the name: the program
    // does not listen beside it, and no second start's file reaches it.
    void aPipeMadeFirstIsNotListenedBeside()
    {
        const QStringList names = InstanceHandOver::ServerNames();
        QCOMPARE(names.size(), 1);
        const std::wstring name = (QStringLiteral("\\\\.\\pipe\\") + names[0]).toStdWString();
        const HANDLE squatter = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                                   PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
        QVERIFY(squatter != INVALID_HANDLE_VALUE);
        InstanceHandOver handOver;
        const bool listened = handOver.Listen();
        ::CloseHandle(squatter);
        QVERIFY(!listened);
        QVERIFY(!handOver.Listening());
        // Once it is gone, the name is free again.
        QVERIFY(handOver.Listen());
    }

    void withNobodyListeningNothingIsTaken()
    {
        QVERIFY(!InstanceHandOver::Send(QStringLiteral("C:/saves/save1.fts"), 2000));
    }
};

QTEST_MAIN(TestWindowsHandOver)
#include "WindowsHandOverTest.moc"
