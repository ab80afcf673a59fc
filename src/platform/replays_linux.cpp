// The desktop's replays: each finished round's kept in replays/ beside the record,
// named by when it ended and its score, YYYYMMDD-HHMMSS-SCORE.vxr (in UTC, so the
// names sort as the rounds were played, digits only for any file system); the best
// and the 20 most recent stay, older ones go. Only what this game names so, as
// regular files, is ever removed. Nothing allocates: the directory is read with
// getdents64 into a buffer of this file's own, between two rounds.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/sys.h"

namespace {

constexpr int kept_recent = 20;
constexpr int name_size = 64;

struct Name {
    char text[name_size];
};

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

// The score of a name this game gives a replay, or -1 for any other name.
long long replay_score(const char *name)
{
    for (int i = 0; i < 15; i++) {
        const char c = name[i];
        if (i == 8 ? c != '-' : (c < '0' || c > '9')) return -1;
    }
    if (name[15] != '-') return -1;
    long long score = 0;
    int digits = 0;
    const char *p = name + 16;
    for (; *p >= '0' && *p <= '9' && digits < 10; p++, digits++) score = score * 10 + (*p - '0');
    return digits > 0 && std::strcmp(p, ".vxr") == 0 ? score : -1;
}

// The name of a replay ending now, in UTC: worked out here, since the C library's
// first gmtime reads the time zone files and allocates in the middle of a run.
void name_now(char (&name)[name_size], int score)
{
    const long long now = static_cast<long long>(std::time(nullptr));
    long long days = now / 86400, secs = now % 86400;
    if (secs < 0) secs += 86400, days--;
    // Days since 1970-01-01 to a date, in eras of 400 years from 0000-03-01.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    const int parts[6] = {static_cast<int>(year % 10000), static_cast<int>(month), static_cast<int>(day),
                          static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%d.vxr", parts[0], parts[1], parts[2], parts[3],
                  parts[4], parts[5], score < 0 ? 0 : score);
}

bool regular(int dir, const char *name)
{
    struct stat st;
    return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Calls each(name) for every entry of the directory that is one of our replays.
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
            const long long score = replay_score(d->d_name);
            if (score >= 0 && std::strlen(d->d_name) < name_size && regular(dir, d->d_name)) each(d->d_name, score);
        }
    }
}

// Keeps the best and the 20 most recent, removes the rest.
void prune(int dir)
{
    Name recent[kept_recent];
    int recent_count = 0;
    Name best{};
    long long best_score = -1;
    each_replay(dir, [&](const char *name, long long score) {
        if (score > best_score || (score == best_score && std::strcmp(name, best.text) > 0)) {
            best_score = score;
            std::snprintf(best.text, name_size, "%s", name);
        }
        // Newest first, by name.
        int at = recent_count;
        while (at > 0 && std::strcmp(name, recent[at - 1].text) > 0) at--;
        if (at >= kept_recent) return;
        const int last = recent_count < kept_recent ? recent_count : kept_recent - 1;
        for (int i = last; i > at; i--) recent[i] = recent[i - 1];
        std::snprintf(recent[at].text, name_size, "%s", name);
        if (recent_count < kept_recent) recent_count++;
    });
    each_replay(dir, [&](const char *name, long long) {
        if (std::strcmp(name, best.text) == 0) return;
        for (int i = 0; i < recent_count; i++)
            if (std::strcmp(name, recent[i].text) == 0) return;
        unlinkat(dir, name, 0);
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
    char name[name_size];
    name_now(name, score);
    char path[PATH_MAX + name_size];
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    // Not synced: a replay lost to a power cut costs less than the pause a sync makes.
    const bool saved = save_file(path, bytes, static_cast<int>(size), false);
    if (!saved) std::fprintf(stderr, "vextorm: this round's replay could not be written to %s\n", path);
    else prune(fd);
    close(fd);
    return saved;
}

// What only the browser has.
bool replay_offer_waiting() { return false; }
long replay_offer_take(unsigned char *, long) { return -1; }
bool replay_stop_asked() { return false; }
bool replay_cut_asked() { return false; }

void replay_watched(const char *line) { std::fprintf(stderr, "vextorm: replay %s\n", line); }
