// The one form of a path on Windows: what GetFullPathNameW makes of it.
#include "platform/PathForm.h"

#include <windows.h>

#include <shellapi.h>

QString FullPathForm(const QString &path)
{
    if (path.isEmpty())
        return path;
    const std::wstring given = path.toStdWString();
    // The system's own rules: the drive's current folder for "C:x", ".\"
    // and "..\" taken away, "/" made "\"; a "\\?\" path stays as given.
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = ::GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            break;
        if (length < full.size()) {
            full.resize(length);
            return QString::fromStdWString(full);
        }
        // Too small: length is the size needed, its end included.
        full.assign(length, L'\0');
    }
    // A path the system cannot make full (a name of illegal characters)
    // stays as given, and fails where it is opened.
    return path;
}

bool IsPathSeparator(QChar ch)
{
    return ch == u'\\' || ch == u'/';
}

QStringList ProgramArguments(int, char *[])
{
    QStringList arguments;
    int count = 0;
    wchar_t **words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments << QString::fromWCharArray(words[i]);
    ::LocalFree(words);
    return arguments;
}
