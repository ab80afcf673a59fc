// One run of the verifier on a replay, as a sandboxed subprocess: a private copy
// of the replay owned by the verifier's user, stdout and stderr pipes, resource
// limits, no network, and a wall-clock limit enforced from here by its PID.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>

namespace board {

struct SandboxLimits {
    long memory_bytes = 64L << 20;
    int cpu_seconds = 10;
    int open_files = 16;
    double wall_seconds = 20;
};

struct VerifierRun {
    bool started = false;   // false: the board could not set the run up (detail says why)
    bool exited = false;    // true: exit_status holds the status
    int exit_status = -1;
    int signal = 0;         // the signal that ended it
    bool timed_out = false; // killed at the wall-clock limit
    bool stopped = false;   // killed because the board is stopping
    std::string out, err, detail;
    long ms = 0;
};

// The numeric uid the verifier runs as when the board runs as root: the first
// from 61000 up that has no passwd or group entry (so not nobody, whom the test's
// PostgreSQL runs as). 0 when the board is not root: the verifier is then the
// board's own user, in a user namespace of its own.
uid_t verifier_uid();

VerifierRun run_verifier(const std::string &verifier, const std::string &replay, const SandboxLimits &limits,
                         const std::atomic<bool> &stop);

}  // namespace board
