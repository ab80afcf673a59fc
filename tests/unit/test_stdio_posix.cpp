// The standard streams: never closed, and a stdout that can neither end the game
// (its reader went away) nor stall it (its reader stopped reading). Each case runs
// in a child process, whose descriptors it may close and replace. Windows' own
// streams are tried in test_stdio_windows.cpp.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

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
