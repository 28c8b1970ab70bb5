// The hand-over of a second start's file on Windows: the pipe is named per
// user and session and is the program's own (the first and only instance of
// its name, the user's alone), a file sent by another process reaches the
// running instance, and a pipe another program made first under the name is
// refused with a message and never sent to by a check that fails.
#include "widgets/InstanceHandOver.h"
#include "widgets/MessageLayer.h"

#include "WindowsSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace {

std::wstring PipePath()
{
    return (QStringLiteral("\\\\.\\pipe\\") + InstanceHandOver::ServerNames().value(0)).toStdWString();
}

// The user's security identifier, looked up by the account's name: not
// read from the token as the program reads it.
QByteArray OwnSid()
{
    wchar_t name[257];
    DWORD nameSize = 257;
    QByteArray sid(SECURITY_MAX_SID_SIZE, '\0');
    DWORD sidSize = DWORD(sid.size());
    wchar_t domain[257];
    DWORD domainSize = 257;
    SID_NAME_USE use;
    if (!::GetUserNameW(name, &nameSize)
        || !::LookupAccountNameW(nullptr, name, sid.data(), &sidSize, domain, &domainSize, &use))
        return {};
    return sid;
}

// A pipe that another program makes under the program's name, with the
// plain call any program may make, and its end of one connection.
class Squatter {
public:
    explicit Squatter(DWORD instances)
        : pipe_(::CreateNamedPipeW(PipePath().c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE, instances, 4096, 4096, 0, nullptr)),
          event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {}
    ~Squatter()
    {
        Close();
        ::CloseHandle(event_);
    }
    Squatter(const Squatter &) = delete;
    Squatter &operator=(const Squatter &) = delete;

    bool IsMade() const { return pipe_ != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (pipe_ != INVALID_HANDLE_VALUE) {
            ::CancelIoEx(pipe_, nullptr);
            ::CloseHandle(pipe_);
            pipe_ = INVALID_HANDLE_VALUE;
        }
    }

    // Starts waiting for a client.
    bool Listen()
    {
        overlapped_ = {};
        overlapped_.hEvent = event_;
        return !::ConnectNamedPipe(pipe_, &overlapped_)
               && (::GetLastError() == ERROR_IO_PENDING || ::GetLastError() == ERROR_PIPE_CONNECTED);
    }
    // Whether a client has connected, waiting at most ms.
    bool Connected(DWORD ms)
    {
        DWORD moved = 0;
        return ::WaitForSingleObject(event_, ms) == WAIT_OBJECT_0
               && ::GetOverlappedResult(pipe_, &overlapped_, &moved, FALSE);
    }
    // What the client sent, read for at most ms; empty when it sent nothing.
    QByteArray Read(DWORD ms)
    {
        char buffer[4096];
        overlapped_ = {};
        overlapped_.hEvent = event_;
        ::ResetEvent(event_);
        if (!::ReadFile(pipe_, buffer, sizeof buffer, nullptr, &overlapped_)
            && ::GetLastError() != ERROR_IO_PENDING)
            return {};
        if (::WaitForSingleObject(event_, ms) != WAIT_OBJECT_0)
            ::CancelIoEx(pipe_, &overlapped_);
        DWORD moved = 0;
        if (!::GetOverlappedResult(pipe_, &overlapped_, &moved, TRUE))
            return {};
        return QByteArray(buffer, qsizetype(moved));
    }

private:
    HANDLE pipe_;
    HANDLE event_;
    OVERLAPPED overlapped_ = {};
};

// A client of the program's pipe made by this process, writing what a test gives it.
class RawClient {
public:
    RawClient()
        : pipe_(::CreateFileW(PipePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr))
    {}
    ~RawClient()
    {
        if (pipe_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(pipe_);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool IsOpen() const { return pipe_ != INVALID_HANDLE_VALUE; }
    bool Write(const QByteArray &bytes)
    {
        DWORD written = 0;
        return ::WriteFile(pipe_, bytes.constData(), DWORD(bytes.size()), &written, nullptr)
               && written == DWORD(bytes.size());
    }
    // Whether the server has let this client go.
    bool Dropped() const
    {
        DWORD available = 0;
        return !::PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr);
    }

private:
    HANDLE pipe_;
};

// Whether the sender ended saying that its file was taken; this event loop
// answers it meanwhile.
bool EndsTaken(Helper &sender)
{
    return QTest::qWaitFor([&] { return sender.process->state() == QProcess::NotRunning; }, 30000)
           && sender.process->readAllStandardOutput().trimmed() == "taken";
}

Helper StartSender(const QStringList &arguments)
{
    Helper sender;
    sender.process->start(QStringLiteral(KORVANE_WINDOWS_HELPER), arguments);
    sender.process->waitForStarted(30000);
    return sender;
}

} // namespace

class TestWindowsHandOver : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        MessageHook::Remove();
        InstanceHandOver::ServerUserHook::Remove();
    }

    void thePipeIsTheUsersAndTheSessions()
    {
        const QStringList names = InstanceHandOver::ServerNames();
        QCOMPARE(names.size(), 1);
        QVERIFY2(names[0].startsWith(QLatin1String("korvane.open-S-1-5-")), qPrintable(names[0]));
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QVERIFY(handOver.Listening());
        QCOMPARE(handOver.ServerName(), QStringLiteral("\\\\.\\pipe\\") + names[0]);
    }

    void aFileFromAnotherProcessArrives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("Japanese") << QStringLiteral("C:/saves/セーブ/save1.fts");
        // Longer than one read of the pipe: the request comes in pieces.
        QTest::newRow("long") << QStringLiteral("C:/saves/") + QString(5000, u'長')
                                     + QStringLiteral("/save1.fts");
    }

    void aFileFromAnotherProcessArrives()
    {
        QFETCH(QString, path);
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QSignalSpy handed(&handOver, &InstanceHandOver::FileHandedOver);
        Helper sender = StartSender({QStringLiteral("send"), path});
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, 30000);
        QCOMPARE(handed[0][0].toString(), path);
        QVERIFY(EndsTaken(sender));
    }

    // Two second starts one after the other: the one instance serves both.
    void oneStartAfterAnotherIsServed()
    {
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QSignalSpy handed(&handOver, &InstanceHandOver::FileHandedOver);
        Helper first = StartSender({QStringLiteral("send"), QStringLiteral("C:/saves/save1.fts")});
        Helper second = StartSender({QStringLiteral("send"), QStringLiteral("C:/saves/save2.fts")});
        QVERIFY(EndsTaken(first));
        QVERIFY(EndsTaken(second));
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 2, 30000);
        const QStringList paths = {handed[0][0].toString(), handed[1][0].toString()};
        QVERIFY(paths.contains(QStringLiteral("C:/saves/save1.fts")));
        QVERIFY(paths.contains(QStringLiteral("C:/saves/save2.fts")));
    }

    void anythingButARequestIsDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("another magic") << QByteArray("HELLO/1\n\0\0\0\4C:/x", 16);
        QTest::newRow("no path") << QByteArray("KORVANE-OPEN/1\n\0\0\0\0", 19);
        QTest::newRow("a relative path") << InstanceHandOver::Request(QStringLiteral("saves/save1.fts"));
    }

    void anythingButARequestIsDropped()
    {
        QFETCH(QByteArray, bytes);
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QSignalSpy handed(&handOver, &InstanceHandOver::FileHandedOver);
        {
            RawClient client;
            QVERIFY(client.IsOpen());
            QVERIFY(client.Write(bytes));
            // Let go at once, well before a quiet client would be.
            QTRY_VERIFY_WITH_TIMEOUT(client.Dropped(), 3000);
        }
        // The instance waits for the next, which is taken.
        Helper sender = StartSender({QStringLiteral("send"), QStringLiteral("C:/saves/save3.fts")});
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, 30000);
        QVERIFY(EndsTaken(sender));
        QCOMPARE(handed.value(0).value(0).toString(), QStringLiteral("C:/saves/save3.fts"));
    }

    // A client that connects and says nothing holds the one instance only
    // for a while: the start after it is still served.
    void aQuietClientIsLetGo()
    {
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QSignalSpy handed(&handOver, &InstanceHandOver::FileHandedOver);
        RawClient quiet;
        QVERIFY(quiet.IsOpen());
        Helper sender = StartSender({QStringLiteral("send"), QStringLiteral("C:/saves/save4.fts")});
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, 30000);
        QVERIFY(quiet.Dropped());
        QVERIFY(EndsTaken(sender));
    }

    // Another program made a pipe under the name first: the listener refuses
    // it with a message that names the pipe and the reason, and once that
    // pipe is gone the name can be taken.
    void aPipeMadeFirstIsRefusedWithAMessage_data()
    {
        QTest::addColumn<DWORD>("instances");
        QTest::newRow("any number of instances") << DWORD(PIPE_UNLIMITED_INSTANCES);
        QTest::newRow("one instance") << DWORD(1);
    }

    void aPipeMadeFirstIsRefusedWithAMessage()
    {
        QFETCH(DWORD, instances);
        MessageHook::Install();
        Squatter squatter(instances);
        QVERIFY(squatter.IsMade());
        InstanceHandOver handOver;
        QVERIFY(!handOver.Listen());
        QVERIFY(!handOver.Listening());
        const QList<ShownMessage> shown = MessageHook::Shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, ShownMessage::Plain);
        const QString text = shown[0].text;
        QVERIFY2(
            text.startsWith(
                QStringLiteral(
                    "ファイルを受け取るパイプ %1 は、ほかのプログラムが先に作っているため使えません（")
                    .arg(QString::fromStdWString(PipePath()))),
            qPrintable(text));
        // The system's reason, in words.
        const QRegularExpressionMatch reason =
            QRegularExpression(QStringLiteral("使えません（([^）]+)）")).match(text);
        QVERIFY2(reason.hasMatch(), qPrintable(text));
        QVERIFY2(!reason.captured(1).startsWith(QLatin1String("Windows")), qPrintable(text));
        // No instance of the program's is left beside the other program's.
        squatter.Close();
        MessageHook::Clear();
        QVERIFY(handOver.Listen());
        QCOMPARE(MessageHook::Shown().size(), 0);
    }

    // A second start that reaches a pipe another program made: it sends
    // nothing when the check of the server's user fails. Wine runs every
    // process as the one user, so the other user is the check's seam; the
    // same start without it shows that the pipe is reached and would be
    // written to.
    void aSecondStartSendsOnlyToItsOwnUser_data()
    {
        // The user the second start expects the server to run as; none: its own.
        QTest::addColumn<QString>("expected");
        QTest::newRow("a server of another user") << QStringLiteral("S-1-5-21-1-2-3-1001");
        QTest::newRow("a server of this user") << QString();
    }

    void aSecondStartSendsOnlyToItsOwnUser()
    {
        QFETCH(QString, expected);
        Squatter squatter(PIPE_UNLIMITED_INSTANCES);
        QVERIFY(squatter.IsMade());
        QVERIFY(squatter.Listen());
        const QString path = QStringLiteral("C:/saves/save5.fts");
        Helper sender =
            StartSender(expected.isEmpty() ? QStringList{QStringLiteral("send"), path}
                                           : QStringList{QStringLiteral("send-as"), expected, path});
        QVERIFY(squatter.Connected(30000));
        if (!expected.isEmpty()) {
            // It ends without writing, as when no instance answers.
            QVERIFY(sender.process->waitForFinished(30000));
            QCOMPARE(sender.process->readAllStandardOutput().trimmed(), QByteArray("not taken"));
            QCOMPARE(squatter.Read(1000), QByteArray());
        } else {
            QCOMPARE(squatter.Read(30000), InstanceHandOver::Request(path));
            squatter.Close();
            QVERIFY(sender.process->waitForFinished(30000));
            QCOMPARE(sender.process->readAllStandardOutput().trimmed(), QByteArray("not taken"));
        }
    }

    // The pipe's access list lets the user alone in.
    void thePipeIsTheUsersAlone()
    {
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        const HANDLE pipe = ::CreateFileW(PipePath().c_str(), GENERIC_READ | READ_CONTROL, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const DWORD read = ::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, &dacl, nullptr, &descriptor);
        ::CloseHandle(pipe);
        QCOMPARE(read, DWORD(ERROR_SUCCESS));
        QVERIFY(dacl != nullptr);
        const int count = dacl->AceCount;
        void *ace = nullptr;
        const bool gotAce = ::GetAce(dacl, 0, &ace);
        const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(ace);
        QByteArray user = OwnSid();
        const bool isUser = gotAce && !user.isEmpty()
                            && ::EqualSid(const_cast<DWORD *>(&allowed->SidStart), user.data());
        const BYTE type = gotAce ? allowed->Header.AceType : 0xFF;
        ::LocalFree(descriptor);
        QCOMPARE(count, 1);
        QCOMPARE(type, BYTE(ACCESS_ALLOWED_ACE_TYPE));
        QVERIFY(isUser);
    }

    // While the program listens, no other pipe can be made under its name:
    // neither as the first instance nor as one more.
    void noOtherInstanceOfTheName_data()
    {
        QTest::addColumn<DWORD>("mode");
        QTest::addColumn<DWORD>("instances");
        QTest::newRow("as the first instance")
            << DWORD(PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE)
            << DWORD(PIPE_UNLIMITED_INSTANCES);
        QTest::newRow("as one more, of one")
            << DWORD(PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED) << DWORD(1);
        QTest::newRow("as one more, of any number")
            << DWORD(PIPE_ACCESS_DUPLEX) << DWORD(PIPE_UNLIMITED_INSTANCES);
    }

    void noOtherInstanceOfTheName()
    {
        QFETCH(DWORD, mode);
        QFETCH(DWORD, instances);
        const auto make = [&] {
            return ::CreateNamedPipeW(PipePath().c_str(), mode,
                                      PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, instances, 4096, 4096,
                                      0, nullptr);
        };
        {
            InstanceHandOver handOver;
            QVERIFY(handOver.Listen());
            const HANDLE other = make();
            const DWORD error = ::GetLastError();
            if (other != INVALID_HANDLE_VALUE)
                ::CloseHandle(other);
            QVERIFY2(other == INVALID_HANDLE_VALUE, "a pipe was made beside the program's");
            QVERIFY2(error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY,
                     qPrintable(QString::number(error)));
        }
        // The program's pipe is gone with it: the same call now succeeds.
        const HANDLE after = make();
        QVERIFY(after != INVALID_HANDLE_VALUE);
        ::CloseHandle(after);
    }

    void withNobodyListeningNothingIsTaken()
    {
        QVERIFY(!InstanceHandOver::Send(QStringLiteral("C:/saves/save1.fts"), 2000));
    }
};

QTEST_MAIN(TestWindowsHandOver)
#include "WindowsHandOverTest.moc"
