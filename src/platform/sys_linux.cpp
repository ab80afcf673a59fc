// The desktop platform: installed, the data lies beside the executable and the
// record under the player's home, whatever the working directory; in the build
// tree files are relative to the working directory as they always were (the
// decision itself is in paths_linux.cpp).
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop.h"
#include "platform/sys.h"

namespace {

GamePaths paths;
bool decided = false;
bool record_kept = false;
char asset_buffer[2 * PATH_MAX];

bool is_dir(const char *dir, const char *sub)
{
    char path[PATH_MAX];
    const int n = std::snprintf(path, sizeof path, "%s/%s", dir, sub);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return false;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool holds_data(const char *dir) { return is_dir(dir, "gfx") && is_dir(dir, "sfx"); }

// Once, at the first asset or record asked for; both come before the first frame.
void decide()
{
    if (decided) return;
    decided = true;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) exe[n] = '\0';
    const PathSurroundings s{std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), n > 0 ? exe : nullptr, holds_data};
    paths = decide_paths(s);

    if (!paths.data_found)
        std::fprintf(stderr, "vextorm: no gfx/ and sfx/ in the working directory or in %s; playing without pictures or sounds\n",
                     paths.data_dir[0] ? paths.data_dir : "the executable's directory (unknown)");
    if (!paths.installed) {
        record_kept = true;
    } else if (paths.record[0] == '\0') {
        std::fprintf(stderr, "vextorm: %s; the record will not be kept\n", paths.no_record);
    } else if (!make_record_dir(paths.record_dir)) {
        std::fprintf(stderr, "vextorm: cannot create %s; the record will not be kept\n", paths.record_dir);
    } else {
        record_kept = true;
    }
}

}  // namespace

const char *asset_path(const char *name)
{
    decide();
    std::snprintf(asset_buffer, sizeof asset_buffer, "%s%s", paths.asset_prefix, name);
    return asset_buffer;
}

bool assets_found()
{
    decide();
    return paths.data_found;
}

const char *record_path()
{
    decide();
    return record_kept ? paths.record : nullptr;
}

void record_saved() {}

int run_verifier(const char *file)
{
    // Beside the game itself: in the build tree, and installed, alike.
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    char verifier[PATH_MAX];
    if (n > 0) {
        exe[n] = '\0';
        const char *slash = std::strrchr(exe, '/');
        std::snprintf(verifier, sizeof verifier, "%.*s/vextorm-verify", static_cast<int>(slash - exe), exe);
        char verify[] = "--verify";
        char *const args[] = {verifier, verify, const_cast<char *>(file), nullptr};
        // The guard put /dev/null where a closed stdout was: the verifier must see
        // it closed, or it would take its unwritten verdict for a written one.
        if (stdout_was_closed()) close(1);
        execv(verifier, args);
    }
    std::fprintf(stderr, "vextorm: cannot run the verifier, vextorm-verify beside the game: %s\n",
                 n > 0 ? std::strerror(errno) : "the game's own place is unknown");
    return 2;
}

int usable_cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 0;
}

void set_environment(const char *name, const char *value) { setenv(name, value, 1); }
