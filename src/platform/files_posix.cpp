// Reading a file whole on a POSIX file system, for the checked asset loaders.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/sys.h"

namespace {

const char *too_large(size_t limit)
{
    static char text[48];
    std::snprintf(text, sizeof text, "larger than %zu MiB", limit >> 20);
    return text;
}

}  // namespace

// Only a regular file is opened, and without blocking, so a FIFO or a device
// among the assets cannot hang the start; checked again once open, in case it
// was swapped meanwhile.
unsigned char *read_whole_file(const char *path, size_t limit, size_t *size, const char **fault)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        *fault = errno == ENOENT ? "missing" : "cannot be opened";
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *fault = "not a regular file";
        return nullptr;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *fault = "cannot be opened";
        return nullptr;
    }
    unsigned char *data = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) *fault = "not a regular file";
    else if (st.st_size == 0) *fault = "empty";
    else if (static_cast<uint64_t>(st.st_size) > limit) *fault = too_large(limit);
    else data = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(st.st_size)));
    size_t got = 0;
    if (data != nullptr) {
        *size = static_cast<size_t>(st.st_size);
        while (got < *size) {
            const ssize_t n = read(fd, data + got, *size - got);
            if (n > 0) got += static_cast<size_t>(n);
            else if (!(n < 0 && errno == EINTR)) break;
        }
        if (got != *size) {
            *fault = "cannot be read whole";
            std::free(data);
            data = nullptr;
        }
    } else if (*fault == nullptr) {
        *fault = "does not fit in memory";
    }
    close(fd);
    return data;
}
