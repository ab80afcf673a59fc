// A directory's lock on Windows, among every game of the player's session: the
// twin of an flock on the directory itself (record_posix.cpp, replays_linux.cpp).
// A named mutex, not a lock file, so nothing is left beside the record or in
// replays\, and a game that dies holding it gives it up at once. Its name comes
// from the directory's final path, the same whatever path a game reached it by.
#include <windows.h>

#include <cwchar>
#include <cwctype>

#include "platform/lock_wait.h"
#include "platform/paths_windows.h"

DirectoryLock directory_lock(const wchar_t *dir, void **mutex)
{
    *mutex = nullptr;
    static wchar_t final_path[win_path_max];
    const wchar_t *named = dir;
    const HANDLE h = CreateFileW(dir, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const DWORD n = GetFinalPathNameByHandleW(h, final_path, win_path_max, FILE_NAME_NORMALIZED);
        if (n > 0 && n < static_cast<DWORD>(win_path_max)) named = final_path;
        CloseHandle(h);
    }
    // File names are the same in any case: FNV-1a of the path in lower case.
    unsigned long long hash = 14695981039346656037ull;
    for (const wchar_t *c = named; *c != L'\0'; c++) {
        hash ^= static_cast<unsigned long long>(std::towlower(*c));
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\vextorm-lock-%016llx", hash);
    const HANDLE m = CreateMutexW(nullptr, FALSE, name);
    if (m == nullptr) return DirectoryLock::unlocked;
    const DWORD got = WaitForSingleObject(m, lock_wait_ms);
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
        *mutex = m;
        return DirectoryLock::held;
    }
    CloseHandle(m);
    return got == WAIT_TIMEOUT ? DirectoryLock::busy : DirectoryLock::unlocked;
}

void directory_unlock(void *mutex)
{
    if (mutex == nullptr) return;
    ReleaseMutex(static_cast<HANDLE>(mutex));
    CloseHandle(static_cast<HANDLE>(mutex));
}
