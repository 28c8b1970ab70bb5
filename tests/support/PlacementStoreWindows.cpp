// The stored placements on Windows: the keys under HKEY_CURRENT_USER, where
// the program writes them, written out as the hive file's text.
#include "PlacementStore.h"

#include <windows.h>

namespace {

constexpr wchar_t kRoot[] = L"SOFTWARE\\ZEM\\KORVAN_E";

} // namespace

// Deletes the key with all its subkeys and values. The result is ignored, so a key that does not
// exist is no error.
void ForgetPlacements()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
}

QString StoredPlacements()
{
    QString text;
    HKEY root = nullptr;
    // A missing key gives an empty text, just as a missing hive file does on Linux.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return text;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Set anew in each round: the call takes the buffer's size here and puts the name's
        // length, without the closing null, in its place.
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
        for (DWORD v = 0;; ++v) {
            // These three are in-and-out arguments too, so they start afresh for each value.
            DWORD valueLength = 256;
            DWORD type = 0;
            DWORD data = 0;
            DWORD size = sizeof data;
            if (::RegEnumValueW(sub, v, value, &valueLength, nullptr, &type,
                                reinterpret_cast<BYTE *>(&data), &size)
                != ERROR_SUCCESS)
                break;
            // Values of other types are left out. The number is padded to eight hexadecimal
            // digits, so 100 comes out as dword:00000064.
            if (type == REG_DWORD)
                text += QStringLiteral("\"%1\"=dword:%2\n")
                            .arg(QString::fromWCharArray(value, int(valueLength)))
                            .arg(data, 8, 16, QLatin1Char('0'));
        }
        ::RegCloseKey(sub);
    }
    ::RegCloseKey(root);
    return text;
}
