// The board's files on Windows, beside the record (%APPDATA%\Vextorm, or beside a
// portable game): the token's file (board-token, through the save helper) and the
// outbox of replays not yet sent (replays\outbox\<ticket>.vxr). Only plain files
// are read, never through a link or a junction, and nothing allocates. The twin
// of board_files_linux.cpp.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/board.h"
#include "platform/paths_windows.h"
#include "platform/sys.h"

namespace {

// dir\name beside the record; false when no record is kept.
bool beside_record(char (&out)[win_path_max], const char *name)
{
    const char *record = record_path();
    if (record == nullptr) return false;
    int len = 0;
    for (int i = 0; record[i] != '\0'; i++)
        if (record[i] == '\\' || record[i] == '/') len = i + 1;
    const int n = std::snprintf(out, sizeof out, "%.*s%s", len, record, name);
    return n > 0 && n < static_cast<int>(sizeof out);
}

constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

bool plain_directory(const wchar_t *wide)
{
    const DWORD a = GetFileAttributesW(wide);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The outbox's directory, wide; false when no record is kept or it is no
// directory of its own.
bool outbox_dir(wchar_t (&wide)[win_path_max])
{
    static char dir[win_path_max];
    return beside_record(dir, "replays\\outbox") && wide_path(dir, wide, win_path_max) && plain_directory(wide);
}

bool outbox_name(const wchar_t *name, char (&ticket)[board_ticket_size + 1])
{
    if (std::wcslen(name) != board_ticket_size + 4 || std::wcscmp(name + board_ticket_size, L".vxr") != 0) return false;
    for (int i = 0; i < board_ticket_size; i++) {
        const wchar_t c = name[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
        ticket[i] = static_cast<char>(c);
    }
    ticket[board_ticket_size] = '\0';
    return true;
}

// At most cap bytes of a plain file, never through a link: the count, or -1.
// *larger when the file is a plain one of more than cap bytes.
long read_plain(const wchar_t *path, unsigned char *bytes, long cap, bool *larger)
{
    *larger = false;
    const DWORD a = GetFileAttributesW(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & not_plain) != 0) return -1;
    const HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    long got = -1;
    LARGE_INTEGER size;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size)) {
        if (size.QuadPart > cap) {
            *larger = true;
        } else {
            got = 0;
            while (got < size.QuadPart) {
                DWORD n = 0;
                if (!ReadFile(h, bytes + got, static_cast<DWORD>(size.QuadPart - got), &n, nullptr) || n == 0) break;
                got += static_cast<long>(n);
            }
            if (got != size.QuadPart) got = -1;
        }
    }
    CloseHandle(h);
    return got;
}

long long age_seconds(const FILETIME &written)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME &f) {
        return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    return (ticks(now) - ticks(written)) / 10000000;  // 100 ns ticks
}

}  // namespace

TokenFile board_token_read(char *bytes, int cap, int *size)
{
    static char path[win_path_max];
    static wchar_t wide[win_path_max];
    if (!beside_record(path, "board-token") || !wide_path(path, wide, win_path_max)) return TokenFile::unusable;
    const DWORD a = GetFileAttributesW(wide);
    if (a == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? TokenFile::none : TokenFile::unusable;
    if ((a & not_plain) != 0) return TokenFile::unusable;
    // A file larger than a token's is damaged: that it is larger is enough to tell.
    bool larger = false;
    const long n = read_plain(wide, reinterpret_cast<unsigned char *>(bytes), cap, &larger);
    if (larger) {
        *size = cap + 1;
        return TokenFile::read;
    }
    if (n < 0) return TokenFile::unusable;
    *size = static_cast<int>(n);
    return TokenFile::read;
}

bool board_token_write(const char *bytes, int size)
{
    static char path[win_path_max];
    if (!beside_record(path, "board-token")) return false;
    return save_file(path, reinterpret_cast<const unsigned char *>(bytes), size, true, nullptr, true);
}

// Windows' own generator, from bcrypt.dll, loaded only once a board is named.
bool board_random(unsigned char *bytes, int count)
{
    using GenRandom = LONG(WINAPI *)(void *, unsigned char *, ULONG, ULONG);
    const HMODULE lib = LoadLibraryW(L"bcrypt.dll");
    if (lib == nullptr) return false;
    const auto gen = reinterpret_cast<GenRandom>(reinterpret_cast<void *>(GetProcAddress(lib, "BCryptGenRandom")));
    constexpr ULONG system_preferred_rng = 2;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG
    return gen != nullptr && gen(nullptr, bytes, static_cast<ULONG>(count), system_preferred_rng) >= 0;
}

bool board_outbox_put(const char *ticket, const unsigned char *bytes, long size)
{
    static char dir[win_path_max], parent[win_path_max];
    static wchar_t wide[win_path_max];
    if (!beside_record(parent, "replays") || !beside_record(dir, "replays\\outbox")) return false;
    if (wide_path(parent, wide, win_path_max)) CreateDirectoryW(wide, nullptr);
    if (!wide_path(dir, wide, win_path_max)) return false;
    if (!CreateDirectoryW(wide, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (!plain_directory(wide)) return false;
    static char path[win_path_max + board_ticket_size + 8];
    std::snprintf(path, sizeof path, "%s\\%s.vxr", dir, ticket);
    return save_file(path, bytes, static_cast<int>(size), false);
}

long board_outbox_take(char (&ticket)[board_ticket_size + 1], unsigned char *bytes, long cap, const char *skip)
{
    static wchar_t dir[win_path_max], pattern[win_path_max], file[win_path_max];
    if (!outbox_dir(dir)) return -1;
    std::swprintf(pattern, win_path_max, L"%ls\\*", dir);
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return -1;
    char best[board_ticket_size + 1] = "";
    FILETIME best_time{};
    do {
        char t[board_ticket_size + 1];
        if (!outbox_name(found.cFileName, t) || (found.dwFileAttributes & not_plain) != 0) continue;
        // Its ticket has closed: the replay stays an ordinary one in replays\.
        if (age_seconds(found.ftLastWriteTime) > board_ticket_open_seconds) {
            std::swprintf(file, win_path_max, L"%ls\\%ls", dir, found.cFileName);
            DeleteFileW(file);
            continue;
        }
        if (skip != nullptr && std::strcmp(t, skip) == 0) continue;
        if (best[0] == '\0' || CompareFileTime(&found.ftLastWriteTime, &best_time) < 0) {
            std::memcpy(best, t, sizeof best);
            best_time = found.ftLastWriteTime;
        }
    } while (FindNextFileW(h, &found));
    FindClose(h);
    if (best[0] == '\0') return -1;
    std::swprintf(file, win_path_max, L"%ls\\%hs.vxr", dir, best);
    bool larger = false;
    const long size = read_plain(file, bytes, cap, &larger);
    if (size < 0) DeleteFileW(file);  // too large for the board, or unreadable: it cannot go
    else std::memcpy(ticket, best, sizeof best);
    return size;
}

void board_outbox_remove(const char *ticket)
{
    static wchar_t dir[win_path_max], file[win_path_max];
    if (!outbox_dir(dir)) return;
    std::swprintf(file, win_path_max, L"%ls\\%hs.vxr", dir, ticket);
    const DWORD a = GetFileAttributesW(file);
    if (a != INVALID_FILE_ATTRIBUTES && (a & not_plain) == 0) DeleteFileW(file);
}

// A file's deletion is file I/O: it waits for the round's end.
bool board_outbox_removes_at_once() { return false; }
