// The process's standard streams: always open, and a stdout that can neither
// kill the game (a reader that went away) nor stall it (one that stopped reading).
// Plain POSIX, so the browser build shares it.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys.h"

namespace {

// Set once a write to stdout has failed for good: the rest of the run stays quiet.
bool stdout_gone = false;

// A closed descriptor 0, 1 or 2 would be handed to the next file opened, the X
// connection for instance, and a score line would then land in the middle of it.
void fill_descriptor(int fd)
{
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    int got = open("/dev/null", O_RDWR);
    // Without a /dev/null (a bare chroot) any descriptor holds the place; writes to it just fail.
    if (got < 0) got = open("/", O_RDONLY);
    if (got < 0 || got == fd) return;
    dup2(got, fd);
    close(got);
}

}  // namespace

void guard_standard_streams()
{
    for (int fd = 0; fd <= 2; fd++) fill_descriptor(fd);
    // A closed pipe then fails the write with EPIPE instead of ending the process,
    // and a write past the file size limit (stdout's file, the record) with EFBIG.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    // A pipe or a socket whose reader stops reading must not stop the game: the
    // lines that do not fit are dropped. A terminal or a file keeps blocking writes.
    struct stat st;
    if (fstat(1, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        const int flags = fcntl(1, F_GETFL);
        if (flags != -1) fcntl(1, F_SETFL, flags | O_NONBLOCK);
    }
    stdout_gone = false;
}

void put_stdout_line(const char *text, int length)
{
    while (!stdout_gone && length > 0) {
        const ssize_t n = write(1, text, static_cast<size_t>(length));
        if (n > 0) {
            text += n;
            length -= static_cast<int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // the reader is behind: this line is lost, the game goes on
        } else {
            stdout_gone = true;
        }
    }
}
