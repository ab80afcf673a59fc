// The Linux desktop's replays: each finished round's kept in replays/ beside the
// record, through the save helper, named by when it ended and its score
// (replay_names.cpp); the best and the 20 most recent stay, older ones go. Only
// regular files named as the game names them are ever removed. Nothing allocates:
// the directory is read with getdents64 into a buffer of this file's own.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/replay_names.h"
#include "platform/sys.h"

namespace {

// The replays/ directory beside the record; false when no record is kept.
bool replay_dir(char (&dir)[PATH_MAX])
{
    const char *record = record_path();
    if (record == nullptr) return false;
    const char *slash = std::strrchr(record, '/');
    const int len = slash == nullptr ? 0 : static_cast<int>(slash - record) + 1;
    const int n = std::snprintf(dir, sizeof dir, "%.*sreplays", len, record);
    return n > 0 && n < static_cast<int>(sizeof dir);
}

bool regular(int dir, const char *name)
{
    struct stat st;
    return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Calls each(name, score) for every entry of the directory that is one of our replays.
template <typename Each>
void each_replay(int dir, Each each)
{
    static char buffer[32768];
    lseek(dir, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = getdents64(dir, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const dirent64 *d = reinterpret_cast<const dirent64 *>(buffer + at);
            at += d->d_reclen;
            const long long score = replay_name_score(d->d_name);
            if (score >= 0 && regular(dir, d->d_name)) each(d->d_name, score);
        }
    }
}

void prune(int dir)
{
    static ReplaysKept kept;
    kept = ReplaysKept{};
    each_replay(dir, [&](const char *name, long long score) { kept.consider(name, score); });
    each_replay(dir, [&](const char *name, long long) {
        if (!kept.keeps(name)) unlinkat(dir, name, 0);
    });
}

}  // namespace

bool replay_keep(const unsigned char *bytes, long size, int score, bool)
{
    char dir[PATH_MAX];
    if (!replay_dir(dir)) {
        std::fputs("vextorm: no record is kept, so this round's replay is not either\n", stderr);
        return false;
    }
    if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "vextorm: cannot make %s for this round's replay: %s\n", dir, std::strerror(errno));
        return false;
    }
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "vextorm: cannot keep this round's replay in %s: %s\n", dir, std::strerror(errno));
        return false;
    }
    char name[replay_name_size];
    replay_name(name, static_cast<long long>(std::time(nullptr)), score);
    char path[PATH_MAX + replay_name_size];
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    // Not synced: a replay lost to a power cut costs less than the pause a sync makes.
    const bool saved = save_file(path, bytes, static_cast<int>(size), false);
    if (!saved) std::fprintf(stderr, "vextorm: this round's replay could not be written to %s\n", path);
    else prune(fd);
    close(fd);
    return saved;
}
