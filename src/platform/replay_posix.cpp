// A replay file read whole on a POSIX file system, for --replay and the verifier.
// It may come from anyone: only a regular file is read, opened so that a FIFO put
// in its place cannot hang the open, and none larger than the caller's buffer.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/sys.h"

long replay_read(const char *path, unsigned char *bytes, long capacity, char *why, int why_size)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::snprintf(why, why_size, "cannot be opened: %s", std::strerror(errno));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        std::snprintf(why, why_size, "not a regular file");
        return -1;
    }
    if (st.st_size > capacity) {
        close(fd);
        std::snprintf(why, why_size, "too large: %lld bytes, where a replay holds at most %ld",
                      static_cast<long long>(st.st_size), capacity);
        return -1;
    }
    long got = 0;
    while (got < capacity) {
        const ssize_t n = read(fd, bytes + got, static_cast<size_t>(capacity - got));
        if (n > 0) {
            got += static_cast<long>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            std::snprintf(why, why_size, "cannot be read: %s", std::strerror(errno));
            close(fd);
            return -1;
        }
    }
    close(fd);
    return got;
}
