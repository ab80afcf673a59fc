// The process's standard streams: always open, and a stdout that can neither
// kill the game (a reader that went away) nor stall it (one that stopped reading).
// Plain POSIX, so the browser build shares it.
//
// The flags of a descriptor the game inherited are never changed: they belong
// to an open file description that stderr, the shell and the rest of a pipeline
// may share. A pipe is written through a private non-blocking description of its
// own, opened anew; a socket with a send that does not wait.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/stdout_queue.h"
#include "platform/sys.h"

namespace {

// How stdout is written. Before guard_standard_streams (the tests' own processes)
// it is a plain descriptor.
enum class Way {
    plain,        // a terminal, a file, a device: blocking writes, as always
    private_pipe, // a pipe or FIFO, through our own non-blocking description (out_fd)
    polled_pipe,  // a pipe no description of our own could be opened on: poll first
    socket,       // send without waiting
};
Way way = Way::plain;
int out_fd = 1;
bool stdout_closed = false;  // descriptor 1 was closed at start and now holds /dev/null

// A closed descriptor 0, 1 or 2 would be handed to the next file opened, the X
// connection for instance, and a score line would then land in the middle of it.
// True when it was closed.
bool fill_descriptor(int fd)
{
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    int got = open("/dev/null", O_RDWR);
    // Without a /dev/null (a bare chroot) any descriptor holds the place; writes to it just fail.
    if (got < 0) got = open("/", O_RDONLY);
    if (got >= 0 && got != fd) {
        dup2(got, fd);
        close(got);
    }
    return true;
}

bool same_file(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The longest run of whole lines at the front of bytes that one write of at
// most PIPE_BUF bytes takes all or nothing of; a lone longer line goes whole.
int whole_lines(const char *bytes, int count)
{
    if (count <= PIPE_BUF) return count;
    for (int n = PIPE_BUF; n > 0; n--)
        if (bytes[n - 1] == '\n') return n;
    return count;
}

}  // namespace

void guard_standard_streams()
{
    for (int fd = 0; fd <= 2; fd++) {
        const bool was_closed = fill_descriptor(fd);
        if (fd == 1) stdout_closed = was_closed;
    }
    // A closed pipe then fails the write with EPIPE instead of ending the process,
    // and a write past the file size limit (stdout's file, the record) with EFBIG.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    if (out_fd != 1) close(out_fd);
    out_fd = 1;
    way = Way::plain;
    struct stat st;
    if (fstat(1, &st) == 0 && S_ISFIFO(st.st_mode)) {
        // Opening the pipe anew through /proc gives a description of our own,
        // whose O_NONBLOCK nobody else sees.
        const int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && same_file(fd, 1)) {
            out_fd = fd;
            way = Way::private_pipe;
        } else {
            if (fd >= 0) close(fd);
            way = Way::polled_pipe;
        }
    } else if (fstat(1, &st) == 0 && S_ISSOCK(st.st_mode)) {
        way = Way::socket;
    }
    reset_stdout_queue();
    static bool finish_registered = false;
    if (!finish_registered) std::atexit(finish_stdout);
    finish_registered = true;
}

int stdout_write_some(const char *bytes, int count)
{
    int done = 0;
    while (done < count) {
        const char *at = bytes + done;
        const int left = count - done;
        ssize_t n;
        if (way == Way::plain) {
            n = write(out_fd, at, static_cast<size_t>(left));
        } else {
            const int chunk = whole_lines(at, left);
            if (way == Way::polled_pipe) {
                // Room for PIPE_BUF bytes, so the write cannot block.
                struct pollfd p = {1, POLLOUT, 0};
                if (poll(&p, 1, 0) < 0 && errno == EINTR) continue;
                if ((p.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) return done;
            }
            n = way == Way::socket ? send(out_fd, at, static_cast<size_t>(chunk), MSG_DONTWAIT | MSG_NOSIGNAL)
                                   : write(out_fd, at, static_cast<size_t>(chunk));
        }
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return done;  // the reader is behind: the rest waits
        } else {
            return done > 0 ? done : -1;
        }
    }
    return done;
}

bool stdout_was_closed() { return stdout_closed; }
