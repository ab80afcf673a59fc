// Every file the game writes, replaced whole on Windows: a temporary file of this
// save's own beside the target, written, flushed, then moved over it. Two games
// saving at once each move only the file they wrote themselves.
//
// A save holds its temporary file open from before its first byte until after
// the move, sharing it with nothing but that move, so no other program can open
// it alone meanwhile: a temporary file that can be opened alone and has bytes
// belongs to no running save; a save cut short left it, and the next save
// removes it. One without bytes may be a save that has just made it, and stays.
#include <windows.h>

#include <cwchar>

#include "platform/paths_windows.h"
#include "platform/sys.h"

void (*save_step_hook)(SaveStep next) = nullptr;

namespace {

// The temporary names tried beside a target: few, so leftovers cannot pile up.
constexpr int temp_names = 10;

void step(SaveStep next)
{
    if (save_step_hook != nullptr) save_step_hook(next);
}

bool temp_name(const wchar_t *target, int i, wchar_t (&temp)[win_path_max])
{
    const int len = i == 0 ? std::swprintf(temp, win_path_max, L"%ls.tmp", target)
                           : std::swprintf(temp, win_path_max, L"%ls.tmp%d", target, i);
    return len > 0;
}

constexpr DWORD not_a_plain_file =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_DEVICE;

// Removes the file at temp when it is provably a cut-short save's: a plain file
// holding bytes that nothing else has open. Anything else there (a directory, a
// read-only file, a live save's file) is left alone.
void remove_if_abandoned(const wchar_t *temp)
{
    const DWORD a = GetFileAttributesW(temp);
    if (a == INVALID_FILE_ATTRIBUTES || (a & not_a_plain_file) != 0) return;
    const HANDLE h = CreateFileW(temp, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;  // open elsewhere: a running save's
    LARGE_INTEGER size;
    FILE_DISPOSITION_INFO gone = {TRUE};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart > 0)
        SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(h);
}

// A new file of this save's own beside the target; INVALID_HANDLE_VALUE when the
// directory takes no new file.
HANDLE create_temp(const wchar_t *target, wchar_t (&temp)[win_path_max])
{
    for (int i = 0; i < temp_names; i++)
        if (temp_name(target, i, temp)) remove_if_abandoned(temp);
    for (int i = 0; i < temp_names; i++) {
        if (!temp_name(target, i, temp)) return INVALID_HANDLE_VALUE;
        // Shared for the move alone, which opens it to rename it.
        const HANDLE h = CreateFileW(temp, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        const DWORD error = GetLastError();
        // Taken: a file, or a directory (which some file systems refuse as denied access).
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
            !(error == ERROR_ACCESS_DENIED && GetFileAttributesW(temp) != INVALID_FILE_ATTRIBUTES))
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const unsigned char *bytes, int count)
{
    DWORD done = 0;
    return count == 0 ||
           (WriteFile(h, bytes, static_cast<DWORD>(count), &done, nullptr) && done == static_cast<DWORD>(count));
}

}  // namespace

// No POSIX mode here: a private file takes its folder's access list, as the record does.
bool save_file(const char *path, const unsigned char *bytes, int count, bool sync, bool *no_new_file, bool)
{
    if (no_new_file != nullptr) *no_new_file = false;
    static wchar_t target[win_path_max];
    if (path == nullptr || count < 0 || !wide_path(path, target, win_path_max)) return false;
    const DWORD a = GetFileAttributesW(target);
    if (a == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    // Only a plain file is replaced; a read-only one is the player's protection.
    if (a != INVALID_FILE_ATTRIBUTES && (a & not_a_plain_file) != 0) return false;

    step(SaveStep::create);
    wchar_t temp[win_path_max];
    const HANDLE h = create_temp(target, temp);
    if (h == INVALID_HANDLE_VALUE) {
        if (no_new_file != nullptr) *no_new_file = true;
        return false;
    }
    step(SaveStep::write);
    bool ok = write_all(h, bytes, count);
    step(SaveStep::sync);
    if (ok && sync) ok = FlushFileBuffers(h) != 0;
    if (ok) {
        step(SaveStep::rename);
        // The C library's rename never replaces a file; this does, and only once
        // the target is open nowhere without sharing.
        ok = MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0)) != 0;
    }
    // The caller's line names the failure, not the clean-up after it.
    const DWORD error = GetLastError();
    if (!ok) DeleteFileW(temp);
    // Held until the file has its final name or none.
    CloseHandle(h);
    if (!ok) {
        SetLastError(error);
        return false;
    }
    step(SaveStep::done);
    return true;
}
