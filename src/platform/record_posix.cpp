// The record's file steps on a POSIX file system: reading it, and replacing it
// so that a failed save keeps the old record.
//
// The record is only ever a regular file. Whatever else sits at its name (a
// directory, a FIFO, a socket, a device, a dangling link, a link loop) counts as
// a file that cannot be opened: it is never opened for writing, written through
// or replaced, and the record in force stays. Through a symbolic link only a
// regular file of at most seven bytes is a record to replace: a link to a photo
// must not turn the photo into a score.
//
// Two games on one record never store at once: each holds an flock on the
// directory at the record's name from reading the record again to the end of its
// save, and stores only a score that still beats what it finds. The directory,
// not a file of its own, so nothing is left beside the record and a directory
// that takes no new file is locked all the same. Whatever is not stored is said
// in one line.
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
#include "platform/sys.h"
#include "platform/write_all_posix.h"

namespace {

constexpr int record_size = 7;

// Follows the record's name through its symbolic links to the file they end at,
// so that file is the one replaced and the links stay. False for a dangling link,
// a loop or a name too long; *exists says whether the file at the end is there.
bool resolve_links(const char *path, char (&out)[PATH_MAX], struct stat *st, bool *exists)
{
    if (std::snprintf(out, sizeof out, "%s", path) >= static_cast<int>(sizeof out)) return false;
    for (int hop = 0; hop <= 40; hop++) {  // the kernel's own limit on links followed
        if (lstat(out, st) != 0) {
            *exists = false;
            return hop == 0 && errno == ENOENT;  // no record yet: it is made here
        }
        if (!S_ISLNK(st->st_mode)) {
            *exists = true;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(out, link, sizeof link);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof link)) return false;
        link[n] = '\0';
        // A relative link is relative to the directory holding it.
        const char *slash = std::strrchr(out, '/');
        const int dir_len = link[0] == '/' || slash == nullptr ? 0 : static_cast<int>(slash - out) + 1;
        char next[PATH_MAX];
        if (std::snprintf(next, sizeof next, "%.*s%s", dir_len, out, link) >= static_cast<int>(sizeof next))
            return false;
        std::memcpy(out, next, sizeof next);
    }
    return false;
}

// For a record in a directory that takes no new file: its seven bytes are
// overwritten where they lie, never truncated first, so a write that fails
// leaves the old bytes wherever the new ones did not land.
bool overwrite_in_place(int fd, const unsigned char *bytes)
{
    return write_all_at(fd, bytes, record_size) && fsync(fd) == 0;
}

bool not_stored(const char *record_file, const char *why)
{
    std::fprintf(stderr, "vextorm: %s: %s; the score was not stored\n", record_file, why);
    return false;
}

// The directory holding the record's name, open for its lock; -1 when it cannot
// be opened, and the record is stored without one.
int record_directory(const char *record_file)
{
    char dir[PATH_MAX];
    const char *slash = std::strrchr(record_file, '/');
    if (slash == nullptr)
        std::snprintf(dir, sizeof dir, ".");
    else
        std::snprintf(dir, sizeof dir, "%.*s", slash == record_file ? 1 : static_cast<int>(slash - record_file),
                      record_file);
    return open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool store_locked(const char *record_file, const unsigned char *bytes,
                  bool (*still_beats)(const unsigned char *stored, int count))
{
    char target[PATH_MAX];
    struct stat old;
    bool exists = false;
    struct stat own;
    const bool linked = lstat(record_file, &own) == 0 && S_ISLNK(own.st_mode);
    const bool resolved = resolve_links(record_file, target, &old, &exists);
    if (linked) {
        // Nothing at the end of a link but a record is ever written: said, since
        // the player made the link and will look for the score.
        char why[96] = "";
        if (!resolved || !exists)
            std::snprintf(why, sizeof why, "a link that leads to no file");
        else if (!S_ISREG(old.st_mode))
            std::snprintf(why, sizeof why, "a link to something other than a file");
        else if (old.st_size > record_size)
            std::snprintf(why, sizeof why, "a link to a file of %lld bytes, too large to be a record",
                          static_cast<long long>(old.st_size));
        if (why[0] != '\0') return not_stored(record_file, why);
    }
    if (!resolved) return not_stored(record_file, "a name that leads nowhere");
    int fd = -1;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return not_stored(record_file, "not a regular file");
        // Also the test of the player's protection: a record the running user may
        // not write is left alone. Checked as regular first, so no FIFO or device
        // is ever opened, and again once open, in case it was swapped meanwhile.
        fd = open(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return not_stored(record_file, std::strerror(errno));
        struct stat now;
        if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
            close(fd);
            return not_stored(record_file, "not a regular file");
        }
    }
    // Read again under the lock: another game may have stored a better score
    // since this one read the record at its title.
    unsigned char stored[record_size];
    if (still_beats != nullptr && !still_beats(stored, record_load(stored, record_size))) {
        if (fd >= 0) close(fd);
        return not_stored(record_file, "another game stored a higher score meanwhile");
    }
    // The old record's place is always taken by a file written whole and synced;
    // only a directory that takes no new file has it overwritten where it lies.
    bool no_new_file = false;
    bool saved = save_file(target, bytes, record_size, true, &no_new_file);
    if (!saved && no_new_file && fd >= 0) saved = overwrite_in_place(fd, bytes);
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!saved) return not_stored(record_file, std::strerror(error));
    record_saved();
    return true;
}

}  // namespace

bool record_store(const unsigned char *bytes, int count, bool (*still_beats)(const unsigned char *stored, int count))
{
    const char *record_file = record_path();
    if (record_file == nullptr) {
        std::fputs("vextorm: no record is kept, so this score is not stored\n", stderr);
        return false;
    }
    if (count != record_size) return false;
    const int dir = record_directory(record_file);
    if (dir >= 0 && !lock_directory(dir)) {
        close(dir);
        char why[96];
        std::snprintf(why, sizeof why, "another game has held its directory for %d s", lock_wait_ms / 1000);
        return not_stored(record_file, why);
    }
    const bool saved = store_locked(record_file, bytes, still_beats);
    if (dir >= 0) close(dir);  // and the lock with it
    return saved;
}

int record_load(unsigned char *bytes, int count)
{
    const char *record_file = record_path();
    if (record_file == nullptr) return -1;
    // Non-blocking, so a FIFO swapped in after the check cannot hang the open.
    struct stat st;
    if (stat(record_file, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = open(record_file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    int got = 0;
    while (got < count) {
        const ssize_t n = read(fd, bytes + got, static_cast<size_t>(count - got));
        if (n > 0)
            got += static_cast<int>(n);
        else if (!(n < 0 && errno == EINTR))
            break;  // the end, or an error: what is missing reads as -1
    }
    close(fd);
    return got;
}
