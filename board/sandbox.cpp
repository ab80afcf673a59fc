/*
 * Runs the verifier program once on one replay and gathers its output, its exit status or signal,
 * and its running time. The parent writes the replay into a fresh temporary directory and forks;
 * the child restricts itself step by step and then execs. Meanwhile the parent polls both pipes
 * until the child ends, the deadline passes or stop is set. A child that fails during setup
 * reports through the same stderr pipe with status 127. The temporary directory is removed on each
 * return path that follows its creation.
 */
#include "sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util.h"

namespace board {

namespace {

// Applies to stdout and stderr separately; text past it is dropped.
constexpr size_t output_most = 4096;

// A child that could not set itself up says where on stderr and exits 127.
[[noreturn]] void child_fail(int err_fd, const char *step)
{
    // Taken before the first write, which could itself change errno.
    const char *what = std::strerror(errno);
    ssize_t ignored = write(err_fd, "sandbox: ", 9);
    ignored = write(err_fd, step, std::strlen(step));
    ignored = write(err_fd, ": ", 2);
    ignored = write(err_fd, what, std::strlen(what));
    (void)ignored;
    // Skips the exit handlers and stdio buffers inherited from the parent, which must not run or
    // flush twice.
    _exit(127);
}

// The kernel takes an id map in a single write, so a short write counts as failure and is not
// continued.
bool write_map(const char *path, const char *text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = write(fd, text, std::strlen(text));
    close(fd);
    return n == ssize_t(std::strlen(text));
}

}  // namespace

// Also returns 0 when root finds the range full, so a caller must check for root itself to tell
// the two cases apart, as run_verifier does.
uid_t verifier_uid()
{
    if (geteuid() != 0) return 0;
    for (uid_t u = 61000; u < 62000; u++)
        if (getpwuid(u) == nullptr && getgrgid(u) == nullptr) return u;
    return 0;
}

VerifierRun run_verifier(const std::string &verifier, const std::string &replay, const SandboxLimits &limits,
                         const std::atomic<bool> &stop)
{
    VerifierRun run;
    const uid_t uid = verifier_uid();
    const bool root = geteuid() == 0;
    if (root && uid == 0) return run.detail = "no free uid for the verifier", run;

    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vextorm-verify-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return run.detail = std::string("mkdtemp: ") + std::strerror(errno), run;
    // Built after mkdtemp, which replaces the X's in dir in place.
    const std::string file = dir + "/replay.vxr";
    auto clean = [&] {
        unlink(file.c_str());
        rmdir(dir.c_str());
    };
    {
        // Mode 0400 binds later opens; this descriptor was opened for writing and can still fill
        // the file.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
        size_t done = 0;
        while (fd >= 0 && done < replay.size()) {
            const ssize_t n = write(fd, replay.data() + done, replay.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        const bool whole = fd >= 0 && done == replay.size() && close(fd) == 0;
        if (!whole || (root && (chown(file.c_str(), uid, uid) != 0 || chown(dir.c_str(), uid, uid) != 0))) {
            run.detail = std::string("private copy: ") + std::strerror(errno);
            clean();
            return run;
        }
        // Takes write permission off the directory while the verifier runs. It is given back
        // before the final clean(), because a board that is not root could not unlink the file
        // otherwise.
        chmod(dir.c_str(), 0500);
    }

    // Close-on-exec covers the original pipe ends; the copies dup2 makes at 1 and 2 do not inherit
    // the flag and so survive the exec.
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return clean(), run.detail = "pipe", run;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]), close(out[1]), clean();
        return run.detail = "pipe", run;
    }
    // Everything the child needs is made before the fork: it only makes system calls.
    char uid_map[64], gid_map[64];
    std::snprintf(uid_map, sizeof uid_map, "%u %u 1\n", unsigned(getuid()), unsigned(getuid()));
    std::snprintf(gid_map, sizeof gid_map, "%u %u 1\n", unsigned(getgid()), unsigned(getgid()));
    const char *argv[] = {verifier.c_str(), file.c_str(), nullptr};
    const char *envp[] = {"PATH=/usr/bin:/bin", "LC_ALL=C", nullptr};
    const int64_t began = monotonic_ms();

    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]), close(out[1]), close(err[0]), close(err[1]), clean();
        return run.detail = "fork", run;
    }
    if (pid == 0) {
        // Puts the child in a group numbered by its own pid, which lets the parent signal its
        // descendants through -pid.
        setpgid(0, 0);
        const int e = err[1];
        if (root) {
            if (unshare(CLONE_NEWNET) != 0) child_fail(e, "unshare -n");
        } else {
            // No network without privilege takes a user namespace too (as unshare -rn),
            // here mapping the board's user to itself, so the verifier holds no capability.
            if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) child_fail(e, "unshare -rn");
            // The order matters: without privilege the kernel refuses gid_map until setgroups has
            // been denied.
            if (!write_map("/proc/self/setgroups", "deny") || !write_map("/proc/self/uid_map", uid_map) ||
                !write_map("/proc/self/gid_map", gid_map))
                child_fail(e, "id maps");
        }
        // Opened before the uid changes: the way to it may pass through directories
        // only the board may enter (a clone in root's home).
        const int exe = open(argv[0], O_RDONLY | O_CLOEXEC);
        const int null = open("/dev/null", O_RDONLY);
        if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(e, 2) < 0) child_fail(e, "dup2");
        // The descriptor limit binds new descriptors only: set once these are in place.
        const rlimit mem{rlim_t(limits.memory_bytes), rlim_t(limits.memory_bytes)};
        // The soft limit sends SIGXCPU and the hard one, a second later, SIGKILL: at 10 and 11
        // seconds by default.
        const rlimit cpu{rlim_t(limits.cpu_seconds), rlim_t(limits.cpu_seconds + 1)};
        const rlimit files{rlim_t(limits.open_files), rlim_t(limits.open_files)};
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_AS, &mem) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
            setrlimit(RLIMIT_NOFILE, &files) != 0 || setrlimit(RLIMIT_CORE, &none) != 0)
            child_fail(2, "prlimit");
        if (root) {
            // The uid goes last, since giving it up also gives up the right to change groups.
            if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) child_fail(e, "setuid");
        }
        if (chdir(dir.c_str()) != 0) child_fail(2, "chdir");
        // Nothing of the board's (its sockets, its database) reaches the verifier.
        close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        if (exe >= 0) fexecve(exe, const_cast<char *const *>(argv), const_cast<char *const *>(envp));
        // A script cannot run from a descriptor closed at exec: by its path, then.
        execve(argv[0], const_cast<char *const *>(argv), const_cast<char *const *>(envp));
        child_fail(2, "exec");
    }
    // While the parent held a write end, reading that pipe could never reach end of file.
    close(out[1]);
    close(err[1]);
    // Means that the fork succeeded. A failed exec still counts as started and shows up as status
    // 127 with a "sandbox:" line in err.
    run.started = true;

    const int64_t deadline = began + int64_t(limits.wall_seconds * 1000);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    bool open_out = true, open_err = true, ended = false;
    int status = 0;
    char buf[4096];
    while (!ended) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) ended = true;
        const int64_t now = monotonic_ms();
        if (!ended && (now >= deadline || stop.load())) {
            // Killed by its PID, and its process group with it.
            kill(-pid, SIGKILL);
            // The group may not exist yet if the child has not reached setpgid, so the pid is
            // signalled as well.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ended = true;
            (now >= deadline ? run.timed_out : run.stopped) = true;
            break;
        }
        // poll skips a negative descriptor. A pipe at end of file would otherwise report a hangup
        // on each pass and make the loop spin.
        fds[0].fd = open_out ? out[0] : -1;
        fds[1].fd = open_err ? err[0] : -1;
        // At most 50 ms, so that an exit or a stop is noticed soon, and less near the deadline:
        // with 20 ms left it waits 20.
        const int wait = ended ? 0 : int(std::min<int64_t>(50, deadline - now));
        if (poll(fds, 2, wait) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            std::string &into = i == 0 ? run.out : run.err;
            if (n > 0) {
                into.append(buf, size_t(n));
                // Reading goes on past the cap and the excess is thrown away, so a talkative
                // verifier does not block on a full pipe.
                if (into.size() > output_most) into.resize(output_most);
            } else if (n == 0) {
                (i == 0 ? open_out : open_err) = false;
            }
        }
    }
    // What the pipes still hold once it has gone, without waiting on anything it left behind.
    for (int i = 0; i < 2; i++) {
        const int fd = i == 0 ? out[0] : err[0];
        fcntl(fd, F_SETFL, O_NONBLOCK);
        std::string &into = i == 0 ? run.out : run.err;
        for (ssize_t n; into.size() < output_most && (n = read(fd, buf, sizeof buf)) > 0;) into.append(buf, size_t(n));
        if (into.size() > output_most) into.resize(output_most);
    }
    // Ends whatever the verifier left running in its group.
    kill(-pid, SIGKILL);
    close(out[0]);
    close(err[0]);
    run.ms = long(monotonic_ms() - began);
    if (WIFEXITED(status)) {
        // A verifier may exit just before the kill reaches it. Its status is then recorded, but
        // the run still counts as timed out or stopped.
        run.exited = !run.timed_out && !run.stopped;
        run.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    chmod(dir.c_str(), 0700);
    clean();
    return run;
}

}  // namespace board
