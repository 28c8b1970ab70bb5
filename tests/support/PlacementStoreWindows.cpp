// The stored placements on Windows: the keys under HKEY_CURRENT_USER, where
// the program writes them, written out as the hive file's text.
#include "PlacementStore.h"

#include <windows.h>

#include <cstring>

namespace {

// Turns the program's per-user registry keys into hive file text. StoredPlacements walks the
// direct subkeys of kRoot and the values in each, passes each value to ValueLine and appends the
// line under a header. That header names HKEY_LOCAL_MACHINE although the keys are read from
// HKEY_CURRENT_USER. ForgetPlacements deletes the tree under the same root, after which
// StoredPlacements returns an empty text.
constexpr wchar_t kRoot[] = L"SOFTWARE\\ZEM\\KORVAN_E";

// One value as a line of the hive file; empty for other types.
QString ValueLine(const QString &name, DWORD type, const QByteArray &data, DWORD size)
{
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD dword = 0;
        std::memcpy(&dword, data.constData(), sizeof dword);
        // Eight lower-case hex digits, padded with zeros: 300 gives dword:0000012c.
        return QStringLiteral("\"%1\"=dword:%2\n").arg(name).arg(dword, 8, 16, QLatin1Char('0'));
    }
    if (type == REG_SZ) {
        QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t *>(data.constData()),
                                               int(size / sizeof(wchar_t)));
        // A stored string's size may count its terminating null, which must not reach the text.
        while (text.endsWith(QChar(0)))
            text.chop(1);
        // Backslashes come first: the other way round, the one put before a quote would be doubled
        // too.
        text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QStringLiteral("\"%1\"=\"%2\"\n").arg(name, text);
    }
    return {};
}

} // namespace

void ForgetPlacements()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
}

QString StoredPlacements()
{
    QString text;
    HKEY root = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return text;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // The call overwrites length with the name's own, so the full capacity is given anew each
        // round.
        DWORD length = 256;
        if (::RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr)
            != ERROR_SUCCESS)
            break;
        const QString key = QString::fromWCharArray(name, int(length));
        text += QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\") + key
                + QStringLiteral("]\n");
        HKEY sub = nullptr;
        if (::RegOpenKeyExW(root, name, 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        wchar_t value[256];
        QByteArray data(1 << 16, '\0');
        for (DWORD v = 0;; ++v) {
            DWORD valueLength = 256;
            DWORD type = 0;
            DWORD size = DWORD(data.size());
            if (::RegEnumValueW(sub, v, value, &valueLength, nullptr, &type,
                                reinterpret_cast<BYTE *>(data.data()), &size)
                != ERROR_SUCCESS)
                break;
            text += ValueLine(QString::fromWCharArray(value, int(valueLength)), type, data, size);
        }
        ::RegCloseKey(sub);
    }
    ::RegCloseKey(root);
    return text;
}
