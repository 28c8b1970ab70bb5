// Where the hand-over's pipe lies on Windows: a name of this user's and this
// session's own, as the instance mutex is the session's; Qt gives the pipe
// an access list of the user alone.
#include "widgets/InstanceHandOver.h"

#include <windows.h>

#include <sddl.h>

namespace {

// The user's security identifier as text, or empty.
QString userSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), '\0');
    QString sid;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.constData());
        wchar_t *text = nullptr;
        if (::ConvertSidToStringSidW(user->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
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
