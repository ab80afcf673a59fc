// Where the Windows game's pictures, sounds and record are, and paths turned
// into the UTF-16 that Windows' ...W calls take.
#include "platform/paths_windows.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Whether snprintf's n characters fitted; one too long is emptied.
bool fitted(int n, char *out)
{
    if (n >= 0 && n < win_path_max) return true;
    out[0] = '\0';
    return false;
}

bool separator(char c) { return c == '\\' || c == '/'; }

// dir and name joined by one backslash; false when it does not fit.
bool join(char *out, const char *dir, const char *name)
{
    const size_t len = std::strlen(dir);
    const char *between = len > 0 && separator(dir[len - 1]) ? "" : "\\";
    return fitted(std::snprintf(out, win_path_max, "%s%s%s", dir, between, name), out);
}

// Past this a path needs the \\?\ prefix: CreateDirectoryW's classic limit, the
// lowest of them, leaves room for an 8.3 name.
constexpr int classic_limit = MAX_PATH - 12;

}  // namespace

WindowsPaths decide_windows_paths(const WindowsSurroundings &s)
{
    WindowsPaths p{};
    const char *last = nullptr;
    if (s.exe != nullptr)
        for (const char *c = s.exe; *c; c++)
            if (separator(*c)) last = c;
    if (last == nullptr) return p;  // no directory known: no data, no record

    // The root keeps its separator ("C:\"), any other directory loses it.
    int len = static_cast<int>(last - s.exe);
    if (len == 0 || s.exe[len - 1] == ':') len++;
    if (!fitted(std::snprintf(p.data_dir, win_path_max, "%.*s", len, s.exe), p.data_dir)) return p;
    char gfx[win_path_max], sfx[win_path_max], marker[win_path_max];
    p.data_found = join(gfx, p.data_dir, "gfx") && join(sfx, p.data_dir, "sfx") && s.is_dir(gfx) && s.is_dir(sfx);
    if (!join(p.asset_prefix, p.data_dir, "")) p.data_found = false;

    p.portable = join(marker, p.data_dir, "portable.txt") && s.is_file(marker);
    if (p.portable) {
        join(p.record, p.data_dir, "user.dat");
        return p;
    }
    if (s.roaming_app_data == nullptr || s.roaming_app_data[0] == '\0') return p;
    if (join(p.record_dir, s.roaming_app_data, "Vextorm") && !join(p.record, p.record_dir, "user.dat"))
        p.record_dir[0] = '\0';
    return p;
}

bool wide_path(const char *utf8, wchar_t *out, int capacity)
{
    if (capacity < 1) return false;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, capacity);
    if (n <= 0) return false;
    for (wchar_t *c = out; *c; c++)
        if (*c == L'/') *c = L'\\';
    const bool drive = out[0] != 0 && out[1] == L':' && out[2] == L'\\';
    const bool unc = out[0] == L'\\' && out[1] == L'\\' && out[2] != L'?' && out[2] != L'.';
    if (n - 1 < classic_limit || !(drive || unc)) return true;

    // Long: made canonical (no . or .., which \\?\ takes literally), then prefixed.
    wchar_t full[win_path_max];
    const DWORD got = GetFullPathNameW(out, win_path_max, full, nullptr);
    if (got == 0 || got >= static_cast<DWORD>(win_path_max)) return false;
    const wchar_t *prefix = unc ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    const wchar_t *rest = unc ? full + 2 : full;
    const int need = static_cast<int>(wcslen(prefix) + wcslen(rest)) + 1;
    if (need > capacity) return false;
    wcscpy(out, prefix);
    wcscat(out, rest);
    return true;
}

bool utf8_from_wide(const wchar_t *wide, char *out, int capacity)
{
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, out, capacity, nullptr, nullptr);
    if (n > 0) return true;
    if (capacity > 0) out[0] = '\0';
    return false;
}

bool make_directories(const char *dir)
{
    char path[win_path_max];
    if (!fitted(std::snprintf(path, win_path_max, "%s", dir), path) || path[0] == '\0') return false;
    static wchar_t wide[win_path_max];
    // Each parent in turn, past the drive or the UNC share, then the directory itself.
    char *p = path;
    if (path[0] != '\0' && path[1] == ':') p = path + 2;
    else if (separator(path[0]) && separator(path[1])) {
        int parts = 0;
        for (p = path + 2; *p && parts < 2; p++)
            if (separator(*p)) parts++;
    }
    for (;; p++) {
        if (*p != '\0' && !separator(*p)) continue;
        const char c = *p;
        *p = '\0';
        if (p > path && !separator(p[-1]) && p[-1] != ':' && wide_path(path, wide, win_path_max))
            CreateDirectoryW(wide, nullptr);  // one already there is as good
        *p = c;
        if (c == '\0') break;
    }
    if (!wide_path(path, wide, win_path_max)) return false;
    const DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
