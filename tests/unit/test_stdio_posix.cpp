// The standard streams: never closed, and a stdout that can neither end the game
// (its reader went away) nor stall it (its reader stopped reading). Each case runs
// in a child process, whose descriptors it may close and replace. Windows' own
// streams are tried in test_stdio_windows.cpp.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/stdout_queue.h"
#include "platform/sys.h"
#include "posix_test.h"
#include "rules/rules.h"

namespace {

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

void write_line(const char *text) { put_stdout_line(text, static_cast<int>(std::strlen(text))); }

}  // namespace

POSIX_TEST(StdioGuardPosix, ClosedStandardDescriptorsAreFilledBeforeAnythingElseIsOpened, "descriptors 0 to 2 and fork")
{
    // With 1 closed, the X connection took descriptor 1 and the first score line went into it.
    for (int closed : {0, 1, 2, 7 /* all three */}) {
        SCOPED_TRACE(closed);
        EXPECT_EXIT(
            {
                for (int fd = 0; fd <= 2; fd++)
                    if (closed == fd || closed == 7) close(fd);
                guard_standard_streams();
                const int next = open("/dev/null", O_RDONLY);
                std::_Exit(is_open(0) && is_open(1) && is_open(2) && next > 2 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

POSIX_TEST(StdioGuardPosix, AScoreLineToAClosedPipeNeverEndsTheGame, "SIGPIPE and fork")
{
    // SIGPIPE ended the process on the second hit, with status 141.
    EXPECT_EXIT(
        {
            int p[2];
            if (pipe(p) != 0) std::_Exit(2);
            close(p[0]);
            dup2(p[1], 1);
            guard_standard_streams();
            write_line("1000\n");
            write_line("2000\n");
            // Once broken, stdout is left alone for the rest of the run.
            char name[] = "/tmp/vextorm-stdout.XXXXXX";
            const int file = mkstemp(name);
            dup2(file, 1);
            write_line("3000\n");
            struct stat st;
            fstat(file, &st);
            unlink(name);
            std::_Exit(st.st_size == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

POSIX_TEST(StdioGuardPosix, AReaderThatStopsReadingNeverStallsTheGame, "pipe(), alarm() and fork")
{
    EXPECT_EXIT(
        {
            alarm(5);  // a stalled write ends the child with SIGALRM
            int p[2];
            if (pipe(p) != 0) std::_Exit(2);
            dup2(p[1], 1);
            guard_standard_streams();
            // The reader reads nothing: the pipe fills, then lines are dropped, whole.
            for (int i = 0; i < 100000; i++) write_line("-1250\n");
            char buffer[8];
            if (read(p[0], buffer, 6) != 6 || std::memcmp(buffer, "-1250\n", 6) != 0) std::_Exit(1);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

POSIX_TEST(StdioGuardPosix, AFileOrATerminalKeepsItsBlockingWrites, "O_NONBLOCK, pseudo-terminals and fork")
{
    EXPECT_EXIT(
        {
            char name[] = "/tmp/vextorm-stdout.XXXXXX";
            const int file = mkstemp(name);
            dup2(file, 1);
            guard_standard_streams();
            const bool file_blocks = (fcntl(1, F_GETFL) & O_NONBLOCK) == 0;
            write_line("2000\n");
            struct stat st;
            fstat(file, &st);
            unlink(name);

            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::_Exit(2);
            const int tty = open(ptsname(master), O_RDWR | O_NOCTTY);
            dup2(tty, 1);
            guard_standard_streams();
            const bool tty_blocks = (fcntl(1, F_GETFL) & O_NONBLOCK) == 0;
            std::_Exit(file_blocks && tty_blocks && st.st_size == 5 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

POSIX_TEST(StdioGuardPosix, AFileSizeLimitNeverEndsTheGame, "a file size limit (setrlimit, SIGXFSZ) and fork")
{
    // Under `ulimit -f`, a write past the limit raised SIGXFSZ, which ends the process:
    // score lines to a file, or the record's save.
    EXPECT_EXIT(
        {
            char dir[] = "/tmp/vextorm-fsize.XXXXXX";
            if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::_Exit(2);
            const int file = open("out.txt", O_WRONLY | O_CREAT, 0644);
            dup2(file, 1);
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 10;
            setrlimit(RLIMIT_FSIZE, &limit);
            guard_standard_streams();
            for (int i = 0; i < 5; i++) write_line("-1250\n");
            struct stat st;
            fstat(file, &st);
            // Three bytes of the record's seven, then the limit: no record, the old one would stay.
            limit.rlim_cur = limit.rlim_max = 3;
            setrlimit(RLIMIT_FSIZE, &limit);
            write_high_score();
            const bool saved = access("user.dat", F_OK) == 0;
            std::system((std::string("rm -rf '") + dir + "'").c_str());
            std::_Exit(st.st_size == 10 && !saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// A game process whose stdout is a pipe of one page that nobody reads while it
// prints `lines` score lines; its stderr is a file. With `resume` the reader
// then reads while the game goes on through its frames until the reader has
// every line; without, the game exits first. What the reader got, in order, and
// what stderr said.
struct Stalled {
    std::vector<int> received;
    std::string err;
    int status;
};

std::vector<int> parse_lines(const std::string &text)
{
    std::vector<int> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back(-std::stoi(text.substr(at, nl - at)) - 1000000);
    if (at != text.size()) out.push_back(-1);  // a line cut short
    return out;
}

Stalled print_to_a_stalled_reader(int lines, bool resume)
{
    Stalled out{};
    int p[2], printed[2], done[2];
    char err_name[] = "/tmp/vextorm-stderr.XXXXXX";
    const int err = mkstemp(err_name);
    if (pipe(p) != 0 || pipe(printed) != 0 || pipe(done) != 0 || err < 0) return out;
    // The pipe's own room as small as it gets, so the queue is what holds the lines.
    fcntl(p[1], F_SETPIPE_SZ, 4096);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(p[1], 1);
        dup2(err, 2);
        close(p[0]);
        close(p[1]);
        guard_standard_streams();
        char line[16];
        for (int i = 0; i < lines; i++) write_line((std::snprintf(line, sizeof line, "%d\n", -1000000 - i), line));
        if (write(printed[1], "p", 1) != 1) std::_Exit(2);
        // Frame after frame until the reader has had everything.
        fcntl(done[0], F_SETFL, O_NONBLOCK);
        for (char c; resume && read(done[0], &c, 1) != 1;) {
            drain_stdout();
            usleep(1000);
        }
        std::exit(0);  // at exit, one last drain and the count of the lines lost
    }
    close(p[1]);
    char c;
    if (read(printed[0], &c, 1) != 1) return out;
    std::string text;
    char buffer[4096];
    if (resume) {
        // Ten seconds without a byte means the lines are not coming.
        for (pollfd in{p[0], POLLIN, 0}; std::count(text.begin(), text.end(), '\n') < lines;) {
            if (poll(&in, 1, 10000) != 1) break;
            const ssize_t n = read(p[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        if (write(done[1], "d", 1) != 1) return out;
    }
    waitpid(child, &out.status, 0);
    for (ssize_t n; (n = read(p[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    out.received = parse_lines(text);
    std::FILE *f = std::fopen(err_name, "r");
    for (int ch; f != nullptr && (ch = std::fgetc(f)) != EOF;) out.err += static_cast<char>(ch);
    if (f != nullptr) std::fclose(f);
    unlink(err_name);
    for (int fd : {err, p[0], printed[0], printed[1], done[0], done[1]}) close(fd);
    return out;
}

}  // namespace

POSIX_TEST(StdioGuardPosix, AReaderThatStallsForLessThanTheQueueGetsEveryLineInOrder, "fork, pipe sizes (F_SETPIPE_SZ) and poll")
{
    // 4000 lines of 9 bytes, 36 KB: the pipe's page, then the queue, hold them.
    // Before, what did not fit in the pipe was dropped: 819 of 2000 arrived.
    const Stalled s = print_to_a_stalled_reader(4000, true);
    ASSERT_TRUE(WIFEXITED(s.status));
    ASSERT_EQ(s.received.size(), 4000u) << s.err;
    for (int i = 0; i < 4000; i++) ASSERT_EQ(s.received[i], i);
    EXPECT_EQ(s.err, "");
}

POSIX_TEST(StdioGuardPosix, PastTheQueueOnlyTheLinesLostAreCountedOnStderr, "fork and pipe sizes (F_SETPIPE_SZ)")
{
    // 20000 lines, 180 KB, to a reader stalled until the game has exited: what
    // arrives is the first lines, whole and in order, and stderr counts the rest.
    const Stalled s = print_to_a_stalled_reader(20000, false);
    ASSERT_TRUE(WIFEXITED(s.status));
    ASSERT_GT(s.received.size(), 0u);
    ASSERT_LT(s.received.size(), 20000u);
    for (size_t i = 0; i < s.received.size(); i++) ASSERT_EQ(s.received[i], static_cast<int>(i));
    EXPECT_EQ(s.err, "vextorm: " + std::to_string(20000 - s.received.size()) +
                         " score lines were lost: standard output was not read fast enough\n");
}

namespace {

// Standard output and error on one pipe or socket, as with 2>&1: 0 when the game
// left the flags of both as they were and its score line still went out.
int flags_kept_with_2_to_1(bool socket)
{
    int p[2];
    if ((socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, p) : pipe(p)) != 0) return 2;
    const int out = socket ? p[0] : p[1];
    const int in = socket ? p[1] : p[0];
    dup2(out, 1);
    dup2(out, 2);
    const int before_out = fcntl(1, F_GETFL);
    const int before_err = fcntl(2, F_GETFL);
    guard_standard_streams();
    write_line("1000\n");
    drain_stdout();
    const bool same = fcntl(1, F_GETFL) == before_out && fcntl(2, F_GETFL) == before_err &&
                      (before_out & O_NONBLOCK) == 0;
    char got[6] = {0};
    const bool line = read(in, got, 5) == 5 && std::memcmp(got, "1000\n", 5) == 0;
    return same && line ? 0 : 1;
}

}  // namespace

POSIX_TEST(StdioGuardPosix, TheFlagsOfInheritedDescriptorsAreNeverChanged, "descriptor flags (O_NONBLOCK), socketpair and fork")
{
    // With 2>&1 the game made the shared description non-blocking, so stderr's
    // own writes failed with EAGAIN, and so did the rest of the pipeline's.
    for (bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        EXPECT_EXIT(std::_Exit(flags_kept_with_2_to_1(socket)), ::testing::ExitedWithCode(0), "");
    }
}
