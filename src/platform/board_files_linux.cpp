// The board's files on the Linux desktop, beside the record: the token's file
// (board-token, mode 0600, through the save helper) and the outbox of replays
// not yet sent (replays/outbox/<ticket>.vxr). Only regular files are read, never
// through a link, and nothing allocates: the directory is read with getdents64.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/board.h"
#include "platform/sys.h"

namespace {

// dir/name beside the record; false when no record is kept.
bool beside_record(char (&out)[PATH_MAX], const char *name)
{
    const char *record = record_path();
    if (record == nullptr) return false;
    const char *slash = std::strrchr(record, '/');
    const int len = slash == nullptr ? 0 : static_cast<int>(slash - record) + 1;
    const int n = std::snprintf(out, sizeof out, "%.*s%s", len, record, name);
    return n > 0 && n < static_cast<int>(sizeof out);
}

bool outbox_dir(char (&dir)[PATH_MAX]) { return beside_record(dir, "replays/outbox"); }

// The name of a ticket's replay in the outbox: the ticket's 32 hex digits and .vxr.
bool outbox_name(const char *name, char (&ticket)[board_ticket_size + 1])
{
    if (std::strlen(name) != board_ticket_size + 4 || std::strcmp(name + board_ticket_size, ".vxr") != 0) return false;
    for (int i = 0; i < board_ticket_size; i++) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        ticket[i] = c;
    }
    ticket[board_ticket_size] = '\0';
    return true;
}

// At most cap bytes of the regular file name in dir (or the path when dir is
// AT_FDCWD), never through a link and without blocking: the count, or -1.
long read_regular(int dir, const char *name, unsigned char *bytes, long cap, bool *not_regular)
{
    *not_regular = false;
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *not_regular = errno == ELOOP;
        return -1;
    }
    struct stat st;
    const bool stated = fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode) || st.st_size > cap) {
        *not_regular = stated && !S_ISREG(st.st_mode);
        close(fd);
        return -1;
    }
    long got = 0;
    while (got < st.st_size) {
        const ssize_t n = read(fd, bytes + got, static_cast<size_t>(st.st_size - got));
        if (n > 0) got += n;
        else if (!(n < 0 && errno == EINTR)) break;
    }
    close(fd);
    return got == st.st_size ? got : -1;
}

}  // namespace

TokenFile board_token_read(char *bytes, int cap, int *size)
{
    char path[PATH_MAX];
    if (!beside_record(path, "board-token")) return TokenFile::unusable;
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT ? TokenFile::none : TokenFile::unusable;
    if (!S_ISREG(st.st_mode)) return TokenFile::unusable;
    // A file larger than a token's is damaged: its first cap bytes are enough to tell.
    bool not_regular = false;
    const long n = read_regular(AT_FDCWD, path, reinterpret_cast<unsigned char *>(bytes), cap, &not_regular);
    if (n < 0 && st.st_size > cap) {
        *size = cap + 1;
        return TokenFile::read;
    }
    if (n < 0) return TokenFile::unusable;
    *size = static_cast<int>(n);
    return TokenFile::read;
}

bool board_token_write(const char *bytes, int size)
{
    char path[PATH_MAX];
    if (!beside_record(path, "board-token")) return false;
    return save_file(path, reinterpret_cast<const unsigned char *>(bytes), size, true, nullptr, true);
}

bool board_random(unsigned char *bytes, int count)
{
    int got = 0;
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, static_cast<size_t>(count - got), 0);
        if (n > 0) got += static_cast<int>(n);
        else if (!(n < 0 && errno == EINTR)) return false;
    }
    return true;
}

bool board_outbox_put(const char *ticket, const unsigned char *bytes, long size)
{
    char dir[PATH_MAX];
    if (!outbox_dir(dir)) return false;
    char parent[PATH_MAX];
    if (!beside_record(parent, "replays")) return false;
    mkdir(parent, 0777);
    if (mkdir(dir, 0700) != 0 && errno != EEXIST) return false;
    char path[PATH_MAX + board_ticket_size + 8];
    std::snprintf(path, sizeof path, "%s/%s.vxr", dir, ticket);
    return save_file(path, bytes, static_cast<int>(size), false);
}

long board_outbox_take(char (&ticket)[board_ticket_size + 1], unsigned char *bytes, long cap, const char *skip)
{
    char dir[PATH_MAX];
    if (!outbox_dir(dir)) return -1;
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    static char buffer[16384];
    char best[board_ticket_size + 1] = "";
    time_t best_time = 0;
    const time_t now = std::time(nullptr);
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const dirent64 *d = reinterpret_cast<const dirent64 *>(buffer + at);
            at += d->d_reclen;
            char t[board_ticket_size + 1];
            struct stat st;
            if (!outbox_name(d->d_name, t) || fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
            // Its ticket has closed: the replay stays an ordinary one in replays/.
            if (now - st.st_mtime > board_ticket_open_seconds) {
                unlinkat(fd, d->d_name, 0);
                continue;
            }
            if (skip != nullptr && std::strcmp(t, skip) == 0) continue;
            if (best[0] == '\0' || st.st_mtime < best_time) {
                std::memcpy(best, t, sizeof best);
                best_time = st.st_mtime;
            }
        }
    }
    long size = -1;
    if (best[0] != '\0') {
        char name[board_ticket_size + 8];
        std::snprintf(name, sizeof name, "%s.vxr", best);
        bool not_regular = false;
        size = read_regular(fd, name, bytes, cap, &not_regular);
        if (size < 0) unlinkat(fd, name, 0);  // too large for the board, or unreadable: it cannot go
        else std::memcpy(ticket, best, sizeof best);
    }
    close(fd);
    return size;
}

void board_outbox_remove(const char *ticket)
{
    char dir[PATH_MAX];
    if (!outbox_dir(dir)) return;
    char path[PATH_MAX + board_ticket_size + 8];
    std::snprintf(path, sizeof path, "%s/%s.vxr", dir, ticket);
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) unlink(path);
}

// An unlink is file I/O: it waits for the round's end.
bool board_outbox_removes_at_once() { return false; }
