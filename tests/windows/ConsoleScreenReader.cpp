// Reads the console it runs in back from the screen, as a user sees it:
//   ConsoleScreenReader FILE   writes every row of the console's screen
//                              buffer (ReadConsoleOutputCharacterW), its
//                              trailing blanks cut, as UTF-8 lines into
//                              FILE; then waits until FILE.shot exists
//                              (the screenshot taken) or 30 s have passed
// A character two cells wide may stand in both of its cells; the check
// reading FILE allows for that.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2)
        return 2;
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info))
        return 3;
    std::string text;
    std::vector<wchar_t> row(size_t(info.dwSize.X));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y && y < info.dwSize.Y; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(screen, row.data(), DWORD(row.size()), COORD{0, y}, &read))
            return 4;
        std::wstring line(row.data(), read);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += Utf8(line) + '\n';
    }
    FILE *out = _wfopen(argv[1], L"wb");
    if (out == nullptr)
        return 5;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    const std::wstring shot = std::wstring(argv[1]) + L".shot";
    for (int waited = 0; waited < 300 && GetFileAttributesW(shot.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++waited)
        Sleep(100);
    return 0;
}
