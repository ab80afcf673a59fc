// Windows' replays: each finished round's kept in replays\ beside the record,
// through the save helper (save_windows.cpp), named by its number in the
// directory, when it ended and its score (replay_names.cpp); the best and the 20
// most recent stay, older ones go. Only plain files that the replays' reader takes
// are ever judged the best or removed, whatever their names say; a replays\ that
// is a link or a junction is never written through. Each keep holds the
// directory's lock (lock_windows.cpp) from its listing to its last removal, so two
// games' keeps never interleave, and a save's temporary file found under it is a
// leftover. The twin of replays_linux.cpp.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/lock_wait.h"
#include "platform/paths_windows.h"
#include "platform/replay_names.h"
#include "platform/sys.h"

namespace {

// The replays\ directory beside the record; false when no record is kept.
bool replay_dir(char (&dir)[win_path_max])
{
    const char *record = record_path();
    if (record == nullptr) return false;
    int len = 0;
    for (int i = 0; record[i] != '\0'; i++)
        if (record[i] == '\\' || record[i] == '/') len = i + 1;
    const int n = std::snprintf(dir, sizeof dir, "%.*sreplays", len, record);
    return n > 0 && n < static_cast<int>(sizeof dir);
}

// A directory of its own: not a file, not a link or junction to one elsewhere.
bool plain_directory(const wchar_t *wide)
{
    const DWORD a = GetFileAttributesW(wide);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

long long unix_now()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns ticks since 1601.
    return static_cast<long long>((ticks - 116444736000000000ull) / 10000000ull);
}

// Calls each(name, wide path, attributes) for every entry of the directory whose
// name reads as UTF-8.
template <typename Each>
void each_entry(const wchar_t *dir, Each each)
{
    static wchar_t pattern[win_path_max], file[win_path_max];
    std::swprintf(pattern, win_path_max, L"%ls\\*", dir);
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        char name[replay_name_size];
        if (!utf8_from_wide(found.cFileName, name, sizeof name)) continue;
        std::swprintf(file, win_path_max, L"%ls\\%ls", dir, found.cFileName);
        each(static_cast<const char *>(name), static_cast<const wchar_t *>(file), found.dwFileAttributes);
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// The score the file's own header claims, read whole into the judge's room; -1
// for anything the reader does not take, or that is not a plain file.
long long judged_score(const wchar_t *file, DWORD attributes, const ReplayJudge &judge)
{
    if ((attributes & not_plain) != 0) return -1;
    const HANDLE h = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    long long score = -1;
    LARGE_INTEGER size;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart > 0 &&
        size.QuadPart <= judge.room_size) {
        long got = 0;
        while (got < size.QuadPart) {
            DWORD n = 0;
            if (!ReadFile(h, judge.room + got, static_cast<DWORD>(size.QuadPart - got), &n, nullptr) || n == 0) break;
            got += static_cast<long>(n);
        }
        if (got == size.QuadPart) score = judge.score_of(judge.room, got);
    }
    CloseHandle(h);
    return score;
}

// Under the lock: which replays there are, and the leftovers of saves cut short.
void survey(const wchar_t *dir, ReplaysKept &kept, const ReplayJudge &judge)
{
    each_entry(dir, [&](const char *name, const wchar_t *file, DWORD attributes) {
        if (replay_temp_name(name)) {
            if ((attributes & (not_plain | FILE_ATTRIBUTE_READONLY)) == 0) DeleteFileW(file);
        } else if (replay_name_score(name) >= 0) {
            const long long score = judged_score(file, attributes, judge);
            if (score >= 0) kept.consider(name, score);
        }
    });
}

void prune(const wchar_t *dir, const ReplaysKept &kept, const char *written, const ReplayJudge &judge)
{
    each_entry(dir, [&](const char *name, const wchar_t *file, DWORD attributes) {
        if (std::strcmp(name, written) == 0 || kept.keeps(name) || replay_name_score(name) < 0) return;
        if (judged_score(file, attributes, judge) >= 0) DeleteFileW(file);
    });
}

bool exists(const char *path)
{
    static wchar_t wide[win_path_max];
    return !wide_path(path, wide, win_path_max) || GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES ||
           GetLastError() != ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool replay_keep(const unsigned char *bytes, long size, int score, bool, const ReplayJudge &judge)
{
    static char dir[win_path_max];
    static wchar_t wide[win_path_max];
    if (!replay_dir(dir) || !wide_path(dir, wide, win_path_max)) {
        std::fputs("vextorm: no record is kept, so this round's replay is not either\n", stderr);
        return false;
    }
    if (!CreateDirectoryW(wide, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "vextorm: cannot make %s for this round's replay (error %lu)\n", dir, GetLastError());
        return false;
    }
    if (!plain_directory(wide)) {
        std::fprintf(stderr, "vextorm: cannot keep this round's replay in %s: not a directory of its own\n", dir);
        return false;
    }
    void *lock = nullptr;
    if (directory_lock(wide, &lock) == DirectoryLock::busy) {
        std::fprintf(stderr, "vextorm: another game has held %s for %d s; this round's replay is not kept\n", dir,
                     lock_wait_ms / 1000);
        return false;
    }
    static ReplaysKept kept;
    kept = ReplaysKept{};
    survey(wide, kept, judge);
    // One more than the highest number among the replays there, whatever the
    // clock says; a name taken by a file that is none of ours is passed by.
    char name[replay_name_size];
    static char path[win_path_max + replay_name_size];
    long long sequence = kept.last_sequence + 1;
    for (int tries = 0; tries < 100; tries++, sequence++) {
        replay_name(name, sequence, unix_now(), score);
        std::snprintf(path, sizeof path, "%s\\%s", dir, name);
        if (!exists(path)) break;
    }
    // Not synced: a replay lost to a power cut costs less than the pause a sync makes.
    const bool saved = save_file(path, bytes, static_cast<int>(size), false);
    if (!saved) {
        std::fprintf(stderr, "vextorm: this round's replay could not be written to %s\n", path);
    } else {
        kept.consider(name, score);
        prune(wide, kept, name, judge);
    }
    directory_unlock(lock);
    return saved;
}
