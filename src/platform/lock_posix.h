// The POSIX directory lock both the record's store and the replays' keep take.
#pragma once

#include <errno.h>
#include <sys/file.h>

#include <ctime>

#include "platform/lock_wait.h"

// False only while another game has held it past lock_wait_ms; a file system
// without locks stores and keeps all the same.
inline bool lock_directory(int dir)
{
    for (int waited = 0;; waited += lock_poll_ms) {
        if (flock(dir, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (waited >= lock_wait_ms) return false;
        const timespec pause = {0, lock_poll_ms * 1000000L};
        nanosleep(&pause, nullptr);
    }
}
