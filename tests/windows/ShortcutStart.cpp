// Starts a program as a shortcut on the desktop does: no console to share
// and no standard handles.
//   ShortcutStart PROGRAM [ARGUMENT...]   waits for it, ends with its code
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 2)
        return 2;
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += L' ';
        line += L'"' + std::wstring(argv[i]) + L'"';
    }
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES; // each of them none
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &start, &started))
        return 3;
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 4;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return int(code);
}
