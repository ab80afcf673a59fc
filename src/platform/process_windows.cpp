// The Windows process's own facts and settings (desktop.h): the cores its affinity
// allows and its environment. Apart from the game's places, so the unit tests,
// which stand in for those, still take them.
#include <windows.h>

#include <cstdlib>

#include "platform/desktop.h"

int usable_cores()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int count = 0;
    for (; process != 0; process &= process - 1) count++;
    return count;
}

// Both the process's block and the C library's copy: a GL driver may read either.
void set_environment(const char *name, const char *value)
{
    SetEnvironmentVariableA(name, value);
    _putenv_s(name, value);
}
