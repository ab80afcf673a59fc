// --help and --version whose output cannot be written, on what only POSIX has:
// /dev/full and a standard output closed at start.
#include <fcntl.h>
#include <unistd.h>

#include <string>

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
