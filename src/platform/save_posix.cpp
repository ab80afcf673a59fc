// Every file the game writes, replaced whole on a POSIX file system: a temporary
// file of this save's own beside the target, written, synced, then renamed over
// it. Two games saving at once each rename only the file they wrote themselves.
//
// A save holds an flock on its temporary file from before its first byte until
// after the rename, so a temporary file that has bytes and no lock belongs to no
// running save: a save cut short left it, and the next save removes it. One
// without bytes may be a save that has just made it, and stays.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/sys.h"
#include "platform/write_all_posix.h"

void (*save_step_hook)(SaveStep next) = nullptr;

namespace {

// The temporary names tried beside a target: few, so leftovers cannot pile up
// and a directory full of other things is given up on quickly.
constexpr int temp_names = 10;

void step(SaveStep next)
{
    if (save_step_hook != nullptr) save_step_hook(next);
}

bool temp_name(const char *target, int i, char (&temp)[PATH_MAX])
{
    const int len = i == 0 ? std::snprintf(temp, sizeof temp, "%s.tmp", target)
                           : std::snprintf(temp, sizeof temp, "%s.tmp%d", target, i);
    return len >= 0 && len < static_cast<int>(sizeof temp);
}

// Removes the file at temp when it is provably a cut-short save's: a regular
// file of ours with no other name, holding bytes, whose lock no save holds.
// Anything else there (a directory, a FIFO, a link, another's file, a live
// save's file) is left alone.
void remove_if_abandoned(const char *temp)
{
    struct stat st;
    if (lstat(temp, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() || st.st_size == 0)
        return;
    const int fd = open(temp, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held;
    // Holding the lock through the unlink keeps any other save from taking the
    // same file for abandoned meanwhile.
    if (fstat(fd, &held) == 0 && held.st_ino == st.st_ino && held.st_dev == st.st_dev &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat again;
        if (lstat(temp, &again) == 0 && again.st_ino == held.st_ino && again.st_dev == held.st_dev) unlink(temp);
    }
    close(fd);
}

// A new file of this save's own beside the target, locked before anything is
// written to it; -1 when the directory takes no new file.
int create_temp(const char *target, char (&temp)[PATH_MAX])
{
    for (int i = 0; i < temp_names; i++)
        if (temp_name(target, i, temp)) remove_if_abandoned(temp);
    for (int i = 0; i < temp_names; i++) {
        if (!temp_name(target, i, temp)) return -1;
        const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A file system without locks still saves; its leftovers just stay.
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Makes the rename itself survive a power cut; a failure here loses nothing.
void sync_directory(const char *file)
{
    char dir[PATH_MAX];
    const char *slash = std::strrchr(file, '/');
    if (slash == nullptr) {
        std::snprintf(dir, sizeof dir, ".");
    } else {
        const int len = slash == file ? 1 : static_cast<int>(slash - file);
        std::snprintf(dir, sizeof dir, "%.*s", len, file);
    }
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool save_file(const char *path, const unsigned char *bytes, int count, bool sync, bool *no_new_file, bool private_file)
{
    if (no_new_file != nullptr) *no_new_file = false;
    if (path == nullptr || count < 0) return false;
    struct stat old;
    const bool exists = lstat(path, &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(old.st_mode)) return false;

    step(SaveStep::create);
    char temp[PATH_MAX];
    const int fd = create_temp(path, temp);
    if (fd < 0) {
        if (no_new_file != nullptr) *no_new_file = true;
        return false;
    }
    // A private file stays private.
    if (private_file) fchmod(fd, 0600);
    else if (exists) fchmod(fd, old.st_mode & 0777);
    step(SaveStep::write);
    bool ok = write_all_at(fd, bytes, count);
    step(SaveStep::sync);
    if (ok && sync) ok = fsync(fd) == 0;
    if (ok) {
        step(SaveStep::rename);
        ok = rename(temp, path) == 0;
    }
    // The caller's line names the failure, not the clean-up after it.
    const int error = errno;
    if (!ok) unlink(temp);
    // The lock goes only once the file has its final name or none.
    close(fd);
    if (!ok) {
        errno = error;
        return false;
    }
    step(SaveStep::done);
    if (sync) sync_directory(path);
    return true;
}
