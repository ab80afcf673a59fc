// The Linux desktop's replays: each finished round's kept in replays/ beside the
// record, through the save helper, named by its number in the directory, when it
// ended and its score (replay_names.cpp); the best and the 20 most recent stay,
// older ones go. Only regular files that the replays' reader takes are ever judged
// the best or removed, whatever their names say. Each keep holds a lock on the
// directory itself from its listing to its last removal, so two games' keeps never
// interleave, and a save's temporary file found under it is a leftover. Nothing
// allocates: the directory is read with getdents64 into a buffer of this file's
// own.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/lock_posix.h"
#include "platform/lock_wait.h"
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

// Calls each(name) for every entry of the directory.
template <typename Each>
void each_entry(int dir, Each each)
{
    static char buffer[32768];
    lseek(dir, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = getdents64(dir, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const dirent64 *d = reinterpret_cast<const dirent64 *>(buffer + at);
            at += d->d_reclen;
            each(d->d_name);
        }
    }
}

// The score the file's own header claims, read whole into the judge's room; -1
// for anything the reader does not take, or that is not a regular file.
long long judged_score(int dir, const char *name, const ReplayJudge &judge)
{
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    long long score = -1;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= judge.room_size) {
        const long size = static_cast<long>(st.st_size);
        long got = 0;
        while (got < size) {
            const ssize_t n = read(fd, judge.room + got, static_cast<size_t>(size - got));
            if (n > 0)
                got += static_cast<long>(n);
            else if (!(n < 0 && errno == EINTR))
                break;
        }
        if (got == size) score = judge.score_of(judge.room, size);
    }
    close(fd);
    return score;
}

// Under the lock: which replays there are, and the leftovers of saves cut short.
void survey(int dir, ReplaysKept &kept, const ReplayJudge &judge)
{
    each_entry(dir, [&](const char *name) {
        if (replay_temp_name(name)) {
            if (regular(dir, name)) unlinkat(dir, name, 0);
        } else if (replay_name_score(name) >= 0) {
            const long long score = judged_score(dir, name, judge);
            if (score >= 0) kept.consider(name, score);
        }
    });
}

void prune(int dir, const ReplaysKept &kept, const char *written, const ReplayJudge &judge)
{
    each_entry(dir, [&](const char *name) {
        if (std::strcmp(name, written) == 0 || kept.keeps(name) || replay_name_score(name) < 0) return;
        if (judged_score(dir, name, judge) >= 0) unlinkat(dir, name, 0);
    });
}

}  // namespace

bool replay_keep(const unsigned char *bytes, long size, int score, bool, const ReplayJudge &judge)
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
    if (!lock_directory(fd)) {
        std::fprintf(stderr, "vextorm: another game has held %s for %d s; this round's replay is not kept\n", dir,
                     lock_wait_ms / 1000);
        close(fd);
        return false;
    }
    static ReplaysKept kept;
    kept = ReplaysKept{};
    survey(fd, kept, judge);
    // One more than the highest number among the replays there, whatever the
    // clock says; a name taken by a file that is none of ours is passed by.
    char name[replay_name_size];
    long long sequence = kept.last_sequence + 1;
    struct stat st;
    for (int tries = 0; tries < 100; tries++, sequence++) {
        replay_name(name, sequence, static_cast<long long>(std::time(nullptr)), score);
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) break;
    }
    char path[PATH_MAX + replay_name_size];
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    // Not synced: a replay lost to a power cut costs less than the pause a sync makes.
    const bool saved = save_file(path, bytes, static_cast<int>(size), false);
    if (!saved) {
        std::fprintf(stderr, "vextorm: this round's replay could not be written to %s\n", path);
    } else {
        kept.consider(name, score);
        prune(fd, kept, name, judge);
    }
    close(fd);  // and the lock with it
    return saved;
}
