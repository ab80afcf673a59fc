// The record's file steps on Windows: reading it, and replacing it so that a
// failed save keeps the old record. All of it binary, through the ...W calls.
//
// The record is only ever a regular file: a directory or a device at its name
// counts as a file that cannot be opened, and the record in force stays. The old
// record is never held open while it is replaced; Windows refuses to replace an
// open file, and the C library's rename refuses to replace any, which once lost
// every save after the first.
#include <windows.h>

#include <cwchar>

#include "platform/paths_windows.h"
#include "platform/sys.h"

namespace {

constexpr int record_size = 7;
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool write_all(HANDLE h, const unsigned char *bytes, int count)
{
    DWORD done = 0;
    return WriteFile(h, bytes, static_cast<DWORD>(count), &done, nullptr) && done == static_cast<DWORD>(count);
}

// A file on disk, not a directory, a console or a pipe.
bool regular(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A new file of our own beside the target, so the move that replaces it stays on
// one volume. A name taken by something else (a directory, a read-only file) is
// left alone and the next one tried; a file a cut-short save of ours left is
// taken over, so no stray temporary files pile up. INVALID_HANDLE_VALUE when the
// directory takes no new file.
HANDLE create_temp(const wchar_t *target, wchar_t (&temp)[win_path_max])
{
    for (int i = 0; i < 10; i++) {
        const int len = i == 0 ? std::swprintf(temp, win_path_max, L"%ls.tmp", target)
                               : std::swprintf(temp, win_path_max, L"%ls.tmp%d", target, i);
        if (len < 0) return INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < 2; attempt++) {
            const HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) return h;
            const DWORD error = GetLastError();
            const DWORD a = GetFileAttributesW(temp);
            if (a == INVALID_FILE_ATTRIBUTES) {
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
                return INVALID_HANDLE_VALUE;  // nothing there, and still no file: the directory refuses
            }
            const DWORD odd = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT |
                              FILE_ATTRIBUTE_SYSTEM;
            if (attempt > 0 || (a & odd) != 0 || !DeleteFileW(temp)) break;
        }
    }
    return INVALID_HANDLE_VALUE;
}

enum Replaced { REPLACED, FAILED, NO_TEMP };

// Written whole and flushed to the disk before it takes the record's name, so a
// crash or a full disk leaves either the old record or the new one.
Replaced replace_atomically(const wchar_t *target, const unsigned char *bytes, int count, HANDLE *old)
{
    wchar_t temp[win_path_max];
    const HANDLE h = create_temp(target, temp);
    if (h == INVALID_HANDLE_VALUE) return NO_TEMP;
    if (*old != INVALID_HANDLE_VALUE) {
        CloseHandle(*old);
        *old = INVALID_HANDLE_VALUE;
    }
    bool ok = write_all(h, bytes, count) && FlushFileBuffers(h);
    if (!CloseHandle(h)) ok = false;
    if (!ok || !MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp);
        return FAILED;
    }
    return REPLACED;
}

// For a record in a directory that takes no new file: its bytes are overwritten
// where they lie, never truncated first.
bool overwrite_in_place(HANDLE h, const unsigned char *bytes, int count)
{
    return SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 && write_all(h, bytes, count) && FlushFileBuffers(h);
}

}  // namespace

bool record_store(const unsigned char *bytes, int count)
{
    const char *record_file = record_path();
    static wchar_t target[win_path_max];
    if (record_file == nullptr || count != record_size || !wide_path(record_file, target, win_path_max)) return false;

    HANDLE old = INVALID_HANDLE_VALUE;
    const DWORD a = GetFileAttributesW(target);
    if (a != INVALID_FILE_ATTRIBUTES) {
        // A read-only record is the player's protection: it is left alone. Checked
        // here, as a program run with backup rights could write it regardless.
        if ((a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
        old = CreateFileW(target, GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (old == INVALID_HANDLE_VALUE) return false;
        if (!regular(old)) {
            CloseHandle(old);
            return false;
        }
    }
    const Replaced how = replace_atomically(target, bytes, count, &old);
    const bool saved = how == REPLACED || (how == NO_TEMP && old != INVALID_HANDLE_VALUE && overwrite_in_place(old, bytes, count));
    if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
    if (saved) record_saved();
    return saved;
}

int record_load(unsigned char *bytes, int count)
{
    const char *record_file = record_path();
    static wchar_t wide[win_path_max];
    if (record_file == nullptr || !wide_path(record_file, wide, win_path_max)) return -1;
    const DWORD a = GetFileAttributesW(wide);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
    const HANDLE h = CreateFileW(wide, GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    if (!regular(h)) {
        CloseHandle(h);
        return -1;
    }
    int got = 0;
    while (got < count) {
        DWORD n = 0;
        if (!ReadFile(h, bytes + got, static_cast<DWORD>(count - got), &n, nullptr) || n == 0) break;
        got += static_cast<int>(n);  // what is missing reads as -1
    }
    CloseHandle(h);
    return got;
}
