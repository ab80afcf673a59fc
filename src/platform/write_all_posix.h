// Shared by the POSIX file steps: a write that goes on until every byte is down.
#pragma once

#include <errno.h>
#include <unistd.h>

// Writes count bytes at the start of the file; false when any could not be written.
inline bool write_all_at(int fd, const unsigned char *bytes, int count)
{
    int done = 0;
    while (done < count) {
        const ssize_t n = pwrite(fd, bytes + done, static_cast<size_t>(count - done), done);
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}
