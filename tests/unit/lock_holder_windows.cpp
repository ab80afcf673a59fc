// Another game's hold on a directory's lock, for the Windows tests: a thread of
// its own takes the lock the game takes (lock_windows.cpp), as a second game's
// process would, and keeps it for a while or until it is let go.
#include <windows.h>

#include <initializer_list>

#include "lock_holder.h"
#include "platform/paths_windows.h"

namespace {

wchar_t held_dir[win_path_max];
int held_ms = 0;
HANDLE taken = nullptr, let_go = nullptr, holder = nullptr;

DWORD WINAPI hold(void *)
{
    void *mutex = nullptr;
    directory_lock(held_dir, &mutex);
    SetEvent(taken);
    WaitForSingleObject(let_go, held_ms < 0 ? INFINITE : static_cast<DWORD>(held_ms));
    directory_unlock(mutex);
    return 0;
}

}  // namespace

bool hold_directory_lock(const char *dir, int ms)
{
    if (!wide_path(dir, held_dir, win_path_max)) return false;
    held_ms = ms;
    taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    let_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    holder = CreateThread(nullptr, 0, hold, nullptr, 0, nullptr);
    return holder != nullptr && WaitForSingleObject(taken, 10000) == WAIT_OBJECT_0;
}

void end_directory_lock_holder()
{
    SetEvent(let_go);
    WaitForSingleObject(holder, INFINITE);
    for (HANDLE h : {holder, taken, let_go}) CloseHandle(h);
    holder = taken = let_go = nullptr;
}
