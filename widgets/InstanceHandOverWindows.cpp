// Where the hand-over's pipe lies on Windows: a name of this user's and this
// session's own, as the instance mutex is the session's; Qt gives the pipe
// an access list of the user alone. A pipe another program made first under
// the name is never listened beside, and a second start sends only to a
// listener of the same user in the same session.
#include "widgets/InstanceHandOver.h"

#include <QLocalSocket>

#include <windows.h>

#include <sddl.h>

namespace {

// The TOKEN_USER of process, or empty.
QByteArray tokenUser(HANDLE process)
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

PSID sidOf(const QByteArray &user)
{
    return reinterpret_cast<const TOKEN_USER *>(user.constData())->User.Sid;
}

// The user's security identifier as text, or empty.
QString userSid()
{
    const QByteArray user = tokenUser(::GetCurrentProcess());
    QString sid;
    wchar_t *text = nullptr;
    if (!user.isEmpty() && ::ConvertSidToStringSidW(sidOf(user), &text)) {
        sid = QString::fromWCharArray(text);
        ::LocalFree(text);
    }
    return sid;
}

} // namespace

QStringList InstanceHandOver::ServerNames()
{
    const QString sid = userSid();
    DWORD session = 0;
    if (sid.isEmpty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    return {QStringLiteral("korvane.open-%1-%2").arg(sid).arg(session)};
}

bool InstanceHandOver::mayListenAt(const QString &name)
{
    // Made as the first instance of the name, which fails while any pipe of
    // that name exists; let go at once, for Qt's listener to take the name.
    // Wine does not refuse the flag over an existing pipe: a pipe that is
    // there, free or busy, is asked for first.
    const std::wstring pipe = (QStringLiteral("\\\\.\\pipe\\") + name).toStdWString();
    if (::WaitNamedPipeW(pipe.c_str(), 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    const HANDLE first =
        ::CreateNamedPipeW(pipe.c_str(),
                           PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                           PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    if (first == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(first);
    return true;
}

bool InstanceHandOver::servedByThisUser(QLocalSocket &socket)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    ULONG serverId = 0;
    DWORD serverSession = 0;
    DWORD ownSession = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &serverId)
        || !::ProcessIdToSessionId(serverId, &serverSession)
        || !::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession) || serverSession != ownSession)
        return false;
    const HANDLE server = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId);
    if (server == nullptr)
        return false;
    const QByteArray serverUser = tokenUser(server);
    ::CloseHandle(server);
    const QByteArray ownUser = tokenUser(::GetCurrentProcess());
    return !serverUser.isEmpty() && !ownUser.isEmpty() && ::EqualSid(sidOf(serverUser), sidOf(ownUser));
}
