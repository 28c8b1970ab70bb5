// Where the hand-over's pipe lies on Windows: a name of this user's and this
// session's own, as the instance mutex is the session's. The pipe is the
// program's own, served on the GUI thread with overlapped calls watched by
// the event loop: made as the first instance of its name, one instance at a
// time, for local clients only, with an access list of the user alone. A
// name another program holds is said in a message and never listened
// beside, and a second start sends only to a server of the same user in
// the same session.
#include "widgets/InstanceHandOver.h"

#include "platform/SystemError.h"
#include "widgets/MessageLayer.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <optional>

namespace {

// The said reason of a pipe that cannot be made.
const QString kNameHeld =
    QStringLiteral("ファイルを受け取るパイプ %1 は、ほかのプログラムが先に作っているため"
                   "使えません（%2）。このまま起動しますが、あとから開いたファイルは"
                   "このウィンドウに届きません。");
const QString kNotMade =
    QStringLiteral("ファイルを受け取るパイプ %1 を作れませんでした（%2）。このまま"
                   "起動しますが、あとから開いたファイルはこのウィンドウに届きません。");

constexpr DWORD kBufferSize = 4096;
// A failed wait for a client is tried again after this long.
constexpr int kRetryMs = 100;

QString PipePath(const QString &name)
{
    return QStringLiteral("\\\\.\\pipe\\") + name;
}

// The TOKEN_USER of process, or empty.
QByteArray TokenUserOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), '\0');
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

PSID SidOf(const QByteArray &user)
{
    return reinterpret_cast<const TOKEN_USER *>(user.constData())->User.Sid;
}

QString SidText(PSID sid)
{
    QString text;
    wchar_t *chars = nullptr;
    if (::ConvertSidToStringSidW(sid, &chars)) {
        text = QString::fromWCharArray(chars);
        ::LocalFree(chars);
    }
    return text;
}

// This process's TOKEN_USER, or empty. The process token's user never
// changes, so it is read once: the names, the access list and the check of
// a server all ask for it, and each read is a round trip to the system
// (under Wine, to its server). A failed read is tried again next time.
QByteArray OwnUser()
{
    static QByteArray user;
    if (user.isEmpty())
        user = TokenUserOf(::GetCurrentProcess());
    return user;
}

// The user's security identifier as text, or empty.
QString UserSid()
{
    const QByteArray user = OwnUser();
    return user.isEmpty() ? QString() : SidText(SidOf(user));
}

// A security descriptor whose access list lets the user alone in, built
// from the process token's user; it must outlive the call that uses it.
class UserOnly {
public:
    UserOnly()
    {
        user_ = OwnUser();
        if (user_.isEmpty())
            return;
        const PSID sid = SidOf(user_);
        acl_.resize(qsizetype(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid)));
        auto *acl = reinterpret_cast<ACL *>(acl_.data());
        if (!::InitializeAcl(acl, DWORD(acl_.size()), ACL_REVISION)
            || !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid)
            || !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)
            || !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
            return;
        attributes_ = {sizeof attributes_, &descriptor_, FALSE};
        made_ = true;
    }
    UserOnly(const UserOnly &) = delete;
    UserOnly &operator=(const UserOnly &) = delete;

    // Nothing when the descriptor could not be built: no pipe is then made.
    SECURITY_ATTRIBUTES *Attributes() { return made_ ? &attributes_ : nullptr; }

private:
    QByteArray user_;
    QByteArray acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    bool made_ = false;
};

// The reason in words: the system's text, else its number.
QString ReasonOf(DWORD code)
{
    ::SetLastError(code);
    const QString text = SystemError::Last().Text();
    return text.isEmpty() ? QStringLiteral("Windows のエラー %1").arg(code) : text;
}

void SayNotMade(const QString &name, DWORD code)
{
    // Both mean that a pipe of this name is there already: another
    // program's, since this instance holds the guard.
    const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_PIPE_BUSY;
    ShowMessage((held ? kNameHeld : kNotMade).arg(PipePath(name), ReasonOf(code)));
}

// A handle closed when it goes; none is either null or INVALID_HANDLE_VALUE.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle()
    {
        if (IsOpen())
            ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// One overlapped call at a time, on one event the caller watches.
class Overlapped {
public:
    HANDLE Event() const { return event_.Get(); }
    // A fresh OVERLAPPED for the next call, its event not yet set.
    OVERLAPPED *Next()
    {
        overlapped_ = {};
        overlapped_.hEvent = event_.Get();
        ::ResetEvent(event_.Get());
        return &overlapped_;
    }
    OVERLAPPED *Current() { return &overlapped_; }

private:
    OwnedHandle event_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED overlapped_ = {};
};

// Waits until the pending call on pipe ends or the deadline passes, when it
// is cancelled; the bytes it moved, or nothing when it failed.
std::optional<DWORD> Finish(HANDLE pipe, Overlapped &call, const QDeadlineTimer &deadline)
{
    const DWORD waitMs = DWORD(std::clamp<qint64>(deadline.remainingTime(), 0, 1 << 30));
    if (::WaitForSingleObject(call.Event(), waitMs) != WAIT_OBJECT_0)
        ::CancelIoEx(pipe, call.Current());
    DWORD moved = 0;
    if (!::GetOverlappedResult(pipe, call.Current(), &moved, TRUE))
        return std::nullopt;
    return moved;
}

// Writes all bytes before the deadline.
bool WriteAll(HANDLE pipe, const char *bytes, qsizetype size, const QDeadlineTimer &deadline)
{
    Overlapped call;
    while (size > 0) {
        if (!::WriteFile(pipe, bytes, DWORD(size), nullptr, call.Next())
            && ::GetLastError() != ERROR_IO_PENDING)
            return false;
        const std::optional<DWORD> written = Finish(pipe, call, deadline);
        if (!written || *written == 0)
            return false;
        bytes += *written;
        size -= qsizetype(*written);
    }
    return true;
}

// Whether the connected pipe's server runs as this user in this session
// (or as the user a test installed): a file goes to no one else.
bool ServedByThisUser(HANDLE pipe)
{
    ULONG serverId = 0;
    DWORD serverSession = 0;
    DWORD ownSession = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &serverId) || serverId == 0
        || !::ProcessIdToSessionId(serverId, &serverSession)
        || !::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession) || serverSession != ownSession)
        return false;
    const HANDLE server = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId);
    if (server == nullptr)
        return false;
    const QByteArray serverUser = TokenUserOf(server);
    ::CloseHandle(server);
    if (serverUser.isEmpty())
        return false;
    const QString hooked = InstanceHandOver::ServerUserHook::User();
    if (!hooked.isEmpty())
        return SidText(SidOf(serverUser)) == hooked;
    const QByteArray ownUser = OwnUser();
    return !ownUser.isEmpty() && ::EqualSid(SidOf(serverUser), SidOf(ownUser));
}

// A client's end of the pipe, opened for identification only: the server
// may learn who sent, never act as this user.
OwnedHandle OpenClientEnd(const std::wstring &path)
{
    return OwnedHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING,
                                     FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT
                                         | SECURITY_IDENTIFICATION,
                                     nullptr));
}

} // namespace

QStringList InstanceHandOver::ServerNames()
{
    const QString sid = UserSid();
    DWORD session = 0;
    if (sid.isEmpty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    return {QStringLiteral("korvane.open-%1-%2").arg(sid).arg(session)};
}

// The pipe's one instance, serving one second start after the other: its
// wait for a client, the conversation, then the wait for the next.
class InstanceHandOver::Listener : public QObject {
public:
    Listener(InstanceHandOver *owner, HANDLE pipe, const QString &name)
        : QObject(owner), owner_(owner), pipe_(pipe), name_(name), notifier_(call_.Event(), this)
    {
        connect(&notifier_, &QWinEventNotifier::activated, this, &Listener::finished);
        quiet_.setSingleShot(true);
        connect(&quiet_, &QTimer::timeout, this, &Listener::endConversation);
        waitForClient();
    }
    ~Listener() override
    {
        notifier_.setEnabled(false);
        if (pending_ != Pending::None) {
            ::CancelIoEx(pipe_, call_.Current());
            DWORD moved = 0;
            ::GetOverlappedResult(pipe_, call_.Current(), &moved, TRUE);
        }
        ::CloseHandle(pipe_);
    }

    const QString &Name() const { return name_; }

private:
    enum class Pending { None, Connect, Read, Write };

    void waitForClient()
    {
        conversation_ = Conversation();
        pending_ = Pending::Connect;
        if (::ConnectNamedPipe(pipe_, call_.Next()))
            return;
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING)
            return;
        pending_ = Pending::None;
        if (error == ERROR_PIPE_CONNECTED) {
            // A client came between the calls: no event is set for it.
            QTimer::singleShot(0, this, &Listener::connected);
            return;
        }
        // A client that came and went already, or a failure: the instance
        // is freed and waits again, a failure after a pause.
        QTimer::singleShot(error == ERROR_NO_DATA ? 0 : kRetryMs, this, &Listener::endConversation);
    }

    void connected()
    {
        quiet_.start(kQuietMs);
        read();
    }

    void read()
    {
        pending_ = Pending::Read;
        if (!::ReadFile(pipe_, buffer_, sizeof buffer_, nullptr, call_.Next())
            && ::GetLastError() != ERROR_IO_PENDING) {
            pending_ = Pending::None;
            endConversation();
        }
    }

    void answer()
    {
        pending_ = Pending::Write;
        if (!::WriteFile(pipe_, &kTaken, 1, nullptr, call_.Next())
            && ::GetLastError() != ERROR_IO_PENDING) {
            pending_ = Pending::None;
            endConversation();
        }
    }

    // The call under way has ended (its event is set).
    void finished()
    {
        const Pending ended = pending_;
        // A wake-up left over from a call that was cancelled: the call
        // under way now has not ended.
        if (ended == Pending::None || !HasOverlappedIoCompleted(call_.Current()))
            return;
        pending_ = Pending::None;
        DWORD moved = 0;
        const bool done = ::GetOverlappedResult(pipe_, call_.Current(), &moved, FALSE);
        ::ResetEvent(call_.Event());
        switch (ended) {
        case Pending::None: return;
        case Pending::Connect:
            if (done)
                connected();
            else
                endConversation();
            return;
        case Pending::Write:
            // The answer is out: what comes next is the word that it was heard.
            if (!done || moved != 1)
                endConversation();
            else
                read();
            return;
        case Pending::Read: break;
        }
        if (!done || moved == 0) {
            // The second start went away, or the connection failed.
            endConversation();
            return;
        }
        switch (InstanceHandOver::hear(conversation_, QByteArray(buffer_, qsizetype(moved)))) {
        case Step::Wait: read(); return;
        case Step::Answer: answer(); return;
        case Step::Drop:
        case Step::Close: endConversation(); return;
        case Step::HandOver: {
            const QString path = conversation_.answered;
            endConversation();
            emit owner_->FileHandedOver(path);
            return;
        }
        }
    }

    // Lets the client go, whatever it still had under way, and waits for the next.
    void endConversation()
    {
        quiet_.stop();
        if (pending_ != Pending::None) {
            ::CancelIoEx(pipe_, call_.Current());
            DWORD moved = 0;
            ::GetOverlappedResult(pipe_, call_.Current(), &moved, TRUE);
            pending_ = Pending::None;
        }
        ::DisconnectNamedPipe(pipe_);
        waitForClient();
    }

    InstanceHandOver *owner_;
    HANDLE pipe_;
    QString name_;
    Overlapped call_;
    QWinEventNotifier notifier_;
    Pending pending_ = Pending::None;
    QTimer quiet_;
    Conversation conversation_;
    char buffer_[kBufferSize];
};

bool InstanceHandOver::Listen()
{
    if (Listening())
        return true;
    for (const QString &name : ServerNames()) {
        UserOnly descriptor;
        const std::wstring path = PipePath(name).toStdWString();
        // The first instance of the name, and the only one there may be: no
        // other program can make one beside it while this one runs.
        const HANDLE pipe =
            descriptor.Attributes() == nullptr
                ? INVALID_HANDLE_VALUE
                : ::CreateNamedPipeW(path.c_str(),
                                     PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE
                                         | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT
                                         | PIPE_REJECT_REMOTE_CLIENTS,
                                     1, kBufferSize, kBufferSize, 0, descriptor.Attributes());
        if (pipe == INVALID_HANDLE_VALUE) {
            SayNotMade(name, descriptor.Attributes() == nullptr ? ERROR_INVALID_SECURITY_DESCR
                                                                : ::GetLastError());
            continue;
        }
        // Wine makes another instance of a pipe that is there, the flag
        // notwithstanding: one instance besides ours is another program's,
        // refused as Windows refuses it.
        DWORD instances = 0;
        if (!::GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0)) {
            SayNotMade(name, ::GetLastError());
            ::CloseHandle(pipe);
            continue;
        }
        if (instances != 1) {
            ::CloseHandle(pipe);
            SayNotMade(name, ERROR_ACCESS_DENIED);
            continue;
        }
        listener_ = new Listener(this, pipe, name);
        return true;
    }
    return false;
}

bool InstanceHandOver::Listening() const
{
    return listener_ != nullptr;
}

QString InstanceHandOver::ServerName() const
{
    return listener_ != nullptr ? PipePath(listener_->Name()) : QString();
}

bool InstanceHandOver::Send(const QString &path, int timeoutMs)
{
    const QByteArray request = Request(path);
    const QStringList names = ServerNames();
    if (names.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // The running instance may still be starting, or busy with another
    // second start: until the deadline, every name is tried again.
    while (!deadline.hasExpired()) {
        for (const QString &name : names) {
            const std::wstring pipePath = PipePath(name).toStdWString();
            const OwnedHandle pipe = OpenClientEnd(pipePath);
            const DWORD error = ::GetLastError();
            if (!pipe.IsOpen()) {
                // Busy with another start (Wine says it with a time-out).
                if (error == ERROR_PIPE_BUSY || error == ERROR_SEM_TIMEOUT)
                    ::WaitNamedPipeW(pipePath.c_str(),
                                     DWORD(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
                continue;
            }
            // A server of another user's never gets the file: the start then
            // ends as one that found no answer.
            if (!ServedByThisUser(pipe.Get()))
                return false;
            char answer = 0;
            std::optional<DWORD> got;
            if (WriteAll(pipe.Get(), request.constData(), request.size(), deadline)) {
                Overlapped call;
                if (::ReadFile(pipe.Get(), &answer, 1, nullptr, call.Next())
                    || ::GetLastError() == ERROR_IO_PENDING)
                    got = Finish(pipe.Get(), call, deadline);
            }
            // An instance that listens but does not answer in time is the
            // one that runs: no other name is tried.
            if (!got || *got != 1 || answer != kTaken)
                return false;
            // The answer came: the file is taken even if the word back is lost.
            WriteAll(pipe.Get(), &kHeard, 1, QDeadlineTimer(1000));
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}
