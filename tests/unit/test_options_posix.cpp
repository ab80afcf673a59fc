// --help and --version whose output cannot be written, on what only POSIX has:
// /dev/full and a standard output closed at start.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys.h"
#include "posix_test.h"

namespace {

// --help or --version in a process whose stdout is /dev/full, or was closed at
// start: the status parse_options gives, then main's exit.
int help_status(const char *option, bool closed)
{
    if (closed) {
        close(1);
    } else {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0) return 3;
        dup2(full, 1);
    }
    guard_standard_streams();
    const char *argv[] = {"vextorm", option};
    return parse_options(2, argv, &vid_request);
}

// The board from the command line or the environment (setenv is POSIX's).
struct Parsed {
    int status;
    PlayRequest play;
};

Parsed parse_args(std::vector<const char *> args)
{
    args.insert(args.begin(), "vextorm");
    Parsed p{};
    VidRequest request;
    ::testing::internal::CaptureStderr();
    p.status = parse_options(static_cast<int>(args.size()), args.data(), &request, &p.play);
    ::testing::internal::GetCapturedStderr();
    return p;
}

}  // namespace

POSIX_TEST(OptionsPosix, HelpAndVersionThatCannotBeWrittenExitNonZero, "/dev/full and a closed descriptor")
{
    // Both exited 0 whatever became of their output.
    for (const char *option : {"--help", "--version"}) {
        for (bool closed : {false, true}) {
            SCOPED_TRACE(std::string(option) + (closed ? " with stdout closed" : " to /dev/full"));
            EXPECT_EXIT(std::_Exit(help_status(option, closed)), ::testing::ExitedWithCode(1),
                        "vextorm: cannot write to standard output");
        }
    }
}

TEST(Options, BoardFromTheCommandLineOrTheEnvironment)
{
    unsetenv("VEXTORM_BOARD");
    const Parsed given = parse_args({"--board", "https://board.example:8443", "--board-name", "a 1"});
    EXPECT_EQ(given.status, -1);
    EXPECT_STREQ(given.play.board, "https://board.example:8443");
    EXPECT_STREQ(given.play.board_name, "A 1");
    EXPECT_EQ(parse_args({}).play.board, nullptr);

    setenv("VEXTORM_BOARD", "http://127.0.0.1:9", 1);
    EXPECT_STREQ(parse_args({}).play.board, "http://127.0.0.1:9");
    EXPECT_STREQ(parse_args({"--board", "http://other"}).play.board, "http://other");
    EXPECT_EQ(parse_args({"--board-name", "XYZ"}).status, -1);
    // Watching or verifying a replay plays no round, so the environment's board is not theirs.
    const Parsed watch = parse_args({"--replay", "a.vxr"});
    EXPECT_EQ(watch.status, -1);
    EXPECT_EQ(watch.play.board, nullptr);
    EXPECT_EQ(parse_args({"--verify", "a.vxr"}).play.board, nullptr);
    setenv("VEXTORM_BOARD", "board", 1);
    EXPECT_EQ(parse_args({}).status, 2);
    unsetenv("VEXTORM_BOARD");
}
