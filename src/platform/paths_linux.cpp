// Where the desktop game's pictures, sounds and record are: decided from the
// surroundings handed in, so any of them can be tried without a real home.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/desktop.h"

// The data directory relative to the executable's directory, from the install rules.
#ifndef VEXTORM_DATA_FROM_EXE
#define VEXTORM_DATA_FROM_EXE "../share/games/vextorm"
#endif

namespace {

bool absolute(const char *dir) { return dir != nullptr && dir[0] == '/'; }

// Whether snprintf's n characters fitted the PATH_MAX buffer; one too long is emptied.
bool fitted(int n, char *out)
{
    if (n >= 0 && n < PATH_MAX) return true;
    out[0] = '\0';
    return false;
}

// The executable's directory with the relative data path applied, each leading
// "../" taking one directory off, so messages show a plain path.
bool data_dir_of(const char *exe, char (&out)[PATH_MAX])
{
    const char *slash = std::strrchr(exe, '/');
    int len = static_cast<int>(slash - exe);
    const char *rel = VEXTORM_DATA_FROM_EXE;
    while (std::strncmp(rel, "../", 3) == 0) {
        while (len > 0 && exe[len - 1] != '/') len--;
        if (len > 0) len--;
        rel += 3;
    }
    return fitted(std::snprintf(out, PATH_MAX, "%.*s/%s", len, exe, rel), out);
}

}  // namespace

GamePaths decide_paths(const PathSurroundings &s)
{
    GamePaths p{};
    // Installed is decided by the executable's own place alone: a launcher picks
    // the working directory, and whatever it holds must not stand in for the game's data.
    if (absolute(s.exe) && data_dir_of(s.exe, p.data_dir)) p.installed = s.holds_data(p.data_dir);
    if (!p.installed) {
        // As in the build tree: names relative to the working directory, the record beside them.
        p.data_found = s.holds_data(".");
        std::snprintf(p.record, PATH_MAX, "user.dat");
        return p;
    }
    p.data_found = true;
    fitted(std::snprintf(p.asset_prefix, PATH_MAX, "%s/", p.data_dir), p.asset_prefix);

    // The XDG rules say a relative or empty XDG_DATA_HOME is to be ignored.
    bool ok = false;
    const bool xdg = absolute(s.xdg_data_home);
    if (xdg)
        ok = fitted(std::snprintf(p.record_dir, PATH_MAX, "%s/vextorm", s.xdg_data_home), p.record_dir);
    else if (absolute(s.home))
        ok = fitted(std::snprintf(p.record_dir, PATH_MAX, "%s/.local/share/vextorm", s.home), p.record_dir);
    if (ok) ok = fitted(std::snprintf(p.record, PATH_MAX, "%s/user.dat", p.record_dir), p.record);
    if (!ok) {
        p.record_dir[0] = '\0';
        p.no_record = xdg                ? "XDG_DATA_HOME is too long for a path"
                      : absolute(s.home) ? "HOME is too long for a path"
                                         : "no usable home directory (HOME unset or not absolute)";
    }
    return p;
}

bool make_record_dir(const char *dir)
{
    char path[PATH_MAX];
    if (!fitted(std::snprintf(path, PATH_MAX, "%s", dir), path) || path[0] != '/') return false;
    // Each parent in turn, then the directory itself.
    for (char *p = path + 1;; p++) {
        if (*p != '/' && *p != '\0') continue;
        const char c = *p;
        *p = '\0';
        if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
        *p = c;
        if (c == '\0') break;
    }
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
