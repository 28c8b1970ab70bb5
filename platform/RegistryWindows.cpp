// The registry accessor on the real registry. A program without elevation
// cannot write HKEY_LOCAL_MACHINE, so keys are written under
// HKEY_CURRENT_USER at the same path; they are read from the first of three
// places that has the key: HKEY_CURRENT_USER, then where the system
// redirected the machine-wide writes of the old 32-bit program (the user's
// VirtualStore), then HKEY_LOCAL_MACHINE's 32-bit view. A key is always read
// whole from one place, never value by value from several.
#include "platform/Registry.h"

#include <windows.h>

#include <array>

namespace {

struct Place {
    HKEY root;
    const wchar_t *prefix; // put before the key's path below the root
    REGSAM view;
};

const std::array<Place, 3> kReadPlaces{{
    {HKEY_CURRENT_USER, L"", 0},
    {HKEY_CURRENT_USER, L"Software\\Classes\\VirtualStore\\MACHINE\\", 0},
    {HKEY_LOCAL_MACHINE, L"", KEY_WOW64_32KEY},
}};

// The key's path below the root: what follows "HKEY_LOCAL_MACHINE\".
std::wstring BelowRoot(const QString &fullPath)
{
    const qsizetype slash = fullPath.indexOf(u'\\');
    return slash < 0 ? std::wstring() : fullPath.mid(slash + 1).toStdWString();
}

// The key opened for reading at the first place that has it, or nullptr.
HKEY OpenForReading(const std::wstring &path)
{
    for (const Place &place : kReadPlaces) {
        const std::wstring name = place.prefix + path;
        HKEY key = nullptr;
        if (::RegOpenKeyExW(place.root, name.c_str(), 0, KEY_QUERY_VALUE | place.view, &key)
            == ERROR_SUCCESS)
            return key;
    }
    return nullptr;
}

HKEY CreateForWriting(const std::wstring &path)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

// The real registry keeps everything: an open key is its path alone.
struct Registry::System {};

Registry::Registry() = default;

Registry::~Registry() = default;

QString Registry::HiveFilePath(RootKey)
{
    // The real registry: no hive file.
    return {};
}

bool Registry::OpenKey(const QString &key, bool canCreate)
{
    CloseKey();
    const std::optional<QString> path = fullPath(root_, key);
    if (!path)
        return false;
    const std::wstring below = BelowRoot(*path);
    if (HKEY found = OpenForReading(below)) {
        ::RegCloseKey(found);
    } else {
        // Like the registry, a created key is there at once, values or not.
        HKEY created = canCreate ? CreateForWriting(below) : nullptr;
        if (created == nullptr)
            return false;
        ::RegCloseKey(created);
    }
    currentKey_ = *path;
    keyOpen_ = true;
    return true;
}

qint32 Registry::ReadInteger(const QString &name) const
{
    if (!keyOpen_)
        raiseGetFailed(name);
    HKEY key = OpenForReading(BelowRoot(currentKey_));
    if (key == nullptr)
        raiseGetFailed(name);
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    const std::wstring valueName = name.toStdWString();
    const LONG status = ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE *>(&value), &size);
    ::RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND)
        raiseGetFailed(name);
    // A value of another type, longer ones included (ERROR_MORE_DATA).
    if ((status == ERROR_SUCCESS || status == ERROR_MORE_DATA)
        && (type != REG_DWORD || size != sizeof value))
        raiseWrongType(name);
    if (status != ERROR_SUCCESS)
        raiseGetFailed(name);
    return qint32(value);
}

void Registry::WriteIntegers(const QList<QPair<QString, qint32>> &values)
{
    if (values.isEmpty())
        return;
    if (!keyOpen_)
        raiseSetFailed(values.first().first);
    HKEY key = CreateForWriting(BelowRoot(currentKey_));
    if (key == nullptr)
        raiseSetFailed(values.first().first);
    // One value after the other, as the old program wrote them: a refused
    // value ends the writes there, the earlier ones stay stored.
    for (const auto &[name, value] : values) {
        const DWORD dword = DWORD(quint32(value));
        if (hasControlCharacter(name)
            || ::RegSetValueExW(key, name.toStdWString().c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE *>(&dword), sizeof dword)
                   != ERROR_SUCCESS) {
            ::RegCloseKey(key);
            raiseSetFailed(name);
        }
    }
    ::RegCloseKey(key);
}

QString Registry::ReadString(const QString &name) const
{
    if (!keyOpen_)
        raiseGetFailed(name);
    HKEY key = OpenForReading(BelowRoot(currentKey_));
    if (key == nullptr)
        raiseGetFailed(name);
    const std::wstring valueName = name.toStdWString();
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG status = ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    QByteArray data;
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        data.resize(qsizetype(size));
        status = ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE *>(data.data()), &size);
        data.resize(qsizetype(size));
    }
    ::RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND)
        raiseGetFailed(name);
    if (status == ERROR_SUCCESS && type != REG_SZ)
        raiseWrongType(name);
    if (status != ERROR_SUCCESS)
        raiseGetFailed(name);
    // UTF-16 units, the closing NUL (when stored with one) dropped.
    QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t *>(data.constData()),
                                           data.size() / qsizetype(sizeof(wchar_t)));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

void Registry::WriteString(const QString &name, const QString &text)
{
    if (hasControlCharacter(text))
        raiseSetFailed(name);
    refuseUnwritableNames({name});
    HKEY key = CreateForWriting(BelowRoot(currentKey_));
    if (key == nullptr)
        raiseSetFailed(name);
    const std::wstring valueName = name.toStdWString();
    const std::wstring data = text.toStdWString();
    const LONG status =
        ::RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
                         DWORD((data.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        raiseSetFailed(name);
}

void Registry::CloseKey()
{
    keyOpen_ = false;
    currentKey_.clear();
    system_.reset();
}
