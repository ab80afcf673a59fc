// The record's file steps on Windows: reading it, and replacing it through the
// one save helper (save_windows.cpp) so that a failed save keeps the old record.
// All of it binary, through the ...W calls.
//
// The record is only ever a plain file: a directory or a device at its name counts
// as a file that cannot be opened, and the record in force stays. The old record
// is never held open while it is replaced: Windows refuses to replace an open
// file, and the C library's rename refuses to replace any, which once lost every
// save after the first.
//
// Two games on one record never store at once: each holds the lock of the
// directory at the record's name (lock_windows.cpp) from reading the record again
// to the end of its save, and stores only a score that still beats what it finds.
// Whatever is not stored is said in one line.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/lock_wait.h"
#include "platform/paths_windows.h"
#include "platform/sys.h"

namespace {

constexpr int record_size = 7;
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file on disk, not a directory, a console or a pipe.
bool regular(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HANDLE open_record(const wchar_t *path, DWORD access)
{
    const HANDLE h = CreateFileW(path, access, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || regular(h)) return h;
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
}

// For a record in a directory that takes no new file: its bytes are overwritten
// where they lie, never truncated first.
bool overwrite_in_place(const wchar_t *path, const unsigned char *bytes)
{
    const HANDLE h = open_record(path, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const bool ok = WriteFile(h, bytes, record_size, &done, nullptr) && done == record_size && FlushFileBuffers(h);
    CloseHandle(h);
    return ok;
}

bool not_stored(const char *record_file, const char *why)
{
    std::fprintf(stderr, "vextorm: %s: %s; the score was not stored\n", record_file, why);
    return false;
}

bool not_stored(const char *record_file, DWORD error)
{
    char why[64];
    std::snprintf(why, sizeof why, "Windows error %lu", error);
    return not_stored(record_file, why);
}

bool store_locked(const char *record_file, const wchar_t *target, const unsigned char *bytes,
                  bool (*still_beats)(const unsigned char *stored, int count))
{
    const DWORD a = GetFileAttributesW(target);
    const bool exists = a != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        // A read-only record is the player's protection: it is left alone. Checked
        // here, as a program run with backup rights could write it regardless.
        if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return not_stored(record_file, "not a file");
        if ((a & FILE_ATTRIBUTE_READONLY) != 0) return not_stored(record_file, "read-only");
        // Also the test that it may be written at all; closed again before the save.
        const HANDLE h = open_record(target, GENERIC_WRITE);
        if (h == INVALID_HANDLE_VALUE) return not_stored(record_file, GetLastError());
        CloseHandle(h);
    }
    // Read again under the lock: another game may have stored a better score
    // since this one read the record at its title.
    unsigned char stored[record_size];
    if (still_beats != nullptr && !still_beats(stored, record_load(stored, record_size)))
        return not_stored(record_file, "another game stored a higher score meanwhile");
    bool no_new_file = false;
    bool saved = save_file(record_file, bytes, record_size, true, &no_new_file);
    if (!saved && no_new_file && exists) saved = overwrite_in_place(target, bytes);
    if (!saved) return not_stored(record_file, GetLastError());
    record_saved();
    return true;
}

}  // namespace

bool record_store(const unsigned char *bytes, int count, bool (*still_beats)(const unsigned char *stored, int count))
{
    const char *record_file = record_path();
    static wchar_t target[win_path_max], dir[win_path_max];
    if (record_file == nullptr) {
        std::fputs("vextorm: no record is kept, so this score is not stored\n", stderr);
        return false;
    }
    if (count != record_size) return false;
    if (!wide_path(record_file, target, win_path_max)) return not_stored(record_file, "a name Windows cannot take");
    // The directory at the record's name: all of it up to its last separator.
    int len = 0;
    for (int i = 0; target[i] != L'\0'; i++)
        if (target[i] == L'\\') len = i;
    if (len == 0)
        std::swprintf(dir, win_path_max, L".");
    else
        std::swprintf(dir, win_path_max, L"%.*ls", len, target);
    void *lock = nullptr;
    if (directory_lock(dir, &lock) == DirectoryLock::busy) {
        char why[96];
        std::snprintf(why, sizeof why, "another game has held its directory for %d s", lock_wait_ms / 1000);
        return not_stored(record_file, why);
    }
    const bool saved = store_locked(record_file, target, bytes, still_beats);
    directory_unlock(lock);
    return saved;
}

int record_load(unsigned char *bytes, int count)
{
    const char *record_file = record_path();
    static wchar_t wide[win_path_max];
    if (record_file == nullptr || !wide_path(record_file, wide, win_path_max)) return -1;
    const DWORD a = GetFileAttributesW(wide);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
    const HANDLE h = open_record(wide, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int got = 0;
    while (got < count) {
        DWORD n = 0;
        if (!ReadFile(h, bytes + got, static_cast<DWORD>(count - got), &n, nullptr) || n == 0) break;
        got += static_cast<int>(n);  // what is missing reads as -1
    }
    CloseHandle(h);
    return got;
}
