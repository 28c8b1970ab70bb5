// The measuring parent's pipe on Windows: the standard output, also of a
// window program, which has no console to lose it to.
#include "ParentSignal.h"

#include <windows.h>

bool SignalParent()
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    static const char line[] = "idle\n";
    DWORD written = 0;
    return out != nullptr && out != INVALID_HANDLE_VALUE
           && ::WriteFile(out, line, DWORD(sizeof line - 1), &written, nullptr)
           && written == sizeof line - 1;
}
