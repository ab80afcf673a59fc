// Windows' replays: each finished round's kept in replays\ beside the record,
// through the save helper (save_windows.cpp), named by when it ended and its score
// (replay_names.cpp); the best and the 20 most recent stay, older ones go. Only
// plain files named as the game names them are ever removed; a replays\ that is a
// link or a junction is never written through.
#include <windows.h>

#include <cstdio>
#include <cwchar>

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

// Calls each(name, wide path, score) for every plain file of the directory that
// is one of our replays.
template <typename Each>
void each_replay(const wchar_t *dir, Each each)
{
    static wchar_t pattern[win_path_max], file[win_path_max];
    std::swprintf(pattern, win_path_max, L"%ls\\*.vxr", dir);
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        char name[replay_name_size];
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (!utf8_from_wide(found.cFileName, name, sizeof name)) continue;
        const long long score = replay_name_score(name);
        if (score < 0) continue;
        std::swprintf(file, win_path_max, L"%ls\\%ls", dir, found.cFileName);
        each(name, file, score);
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

void prune(const wchar_t *dir)
{
    static ReplaysKept kept;
    kept = ReplaysKept{};
    each_replay(dir, [&](const char *name, const wchar_t *, long long score) { kept.consider(name, score); });
    each_replay(dir, [&](const char *name, const wchar_t *file, long long) {
        if (!kept.keeps(name)) DeleteFileW(file);
    });
}

}  // namespace

bool replay_keep(const unsigned char *bytes, long size, int score, bool)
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
    char name[replay_name_size];
    replay_name(name, unix_now(), score);
    static char path[win_path_max + replay_name_size];
    std::snprintf(path, sizeof path, "%s\\%s", dir, name);
    // Not synced: a replay lost to a power cut costs less than the pause a sync makes.
    const bool saved = save_file(path, bytes, static_cast<int>(size), false);
    if (!saved) std::fprintf(stderr, "vextorm: this round's replay could not be written to %s\n", path);
    else prune(wide);
    return saved;
}
