// The command line: the window options reach vid_request and a replay to watch or
// verify the play request; help and version print and stop; anything else is
// refused with the usage on stderr and status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys.h"

namespace {

// Runs parse_options() on made-up command lines and checks its status, the two requests it fills
// and what it prints. parse() gathers all of that into one value, and two tables of cases, one
// accepted and one refused, go through a parameterised test each. Status -1 means go on and play,
// 0 means the answer has been printed and 2 means the line was refused. The environment counts as
// input too: a board set in VEXTORM_BOARD changes what some lines give, so the cases expect it to
// be unset.
struct Parsed {
    int status;
    VidRequest request;
    PlayRequest play;
    std::string out, err;
};

// The arguments are string literals throughout, so a pointer to one kept in the result stays valid
// after the vector is gone.
Parsed parse(std::vector<const char *> args)
{
    // Takes the place of argv[0]. Unlike main's argv the array has no null pointer at its end, so
    // the parser has to go by the count.
    args.insert(args.begin(), "vextorm");
    // Zeroed first, so a field the parser leaves alone reads as 0, false or null.
    Parsed p{};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    p.status = parse_options(static_cast<int>(args.size()), args.data(), &p.request, &p.play);
    p.out = ::testing::internal::GetCapturedStdout();
    p.err = ::testing::internal::GetCapturedStderr();
    return p;
}

// A width and height of 0 mean that no size was asked for. An empty watch or verify means that no
// such replay is expected, so most cases can leave them out.
struct Accepted {
    const char *name;
    std::vector<const char *> args;
    int width, height;
    bool fullscreen;
    std::string watch = "", verify = "";
};

// GoogleTest finds this by overload when it prints a parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const Accepted &c, std::ostream *os) { *os << c.name; }

class AcceptedOptions : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedOptions, FillTheRequestAndGoOnToPlay)
{
    const Accepted &c = GetParam();
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.request.width, c.width);
    EXPECT_EQ(p.request.height, c.height);
    EXPECT_EQ(p.request.fullscreen, c.fullscreen);
    // A null pointer is turned into "" because comparing it with a std::string would be undefined.
    // No replay and an empty path therefore look the same here.
    EXPECT_EQ(p.play.watch ? p.play.watch : "", c.watch);
    EXPECT_EQ(p.play.verify ? p.play.verify : "", c.verify);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "");
}

// The size may follow as its own argument or after an equals sign, with x or X between the sides,
// and a later --window replaces an earlier one. --replay takes the next argument as its file even
// if it starts with a dash, and with none or an empty one it goes on to play. The case names
// become test names, so they must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedOptions,
    ::testing::Values(Accepted{"none", {}, 0, 0, false},
                      Accepted{"window", {"--window", "1024x768"}, 1024, 768, false},
                      Accepted{"window_equals", {"--window=800X600"}, 800, 600, false},
                      Accepted{"smallest", {"--window", "320x240"}, 320, 240, false},
                      Accepted{"fullscreen", {"--fullscreen"}, 0, 0, true},
                      Accepted{"both_last_size_wins", {"--window", "640x480", "--fullscreen", "--window", "1600x1200"},
                               1600, 1200, true},
                      Accepted{"replay", {"--replay", "round.vxr"}, 0, 0, false, "round.vxr"},
                      Accepted{"replay_in_a_window", {"--window", "800x600", "--replay", "-odd name.vxr"}, 800, 600,
                               false, "-odd name.vxr"},
                      Accepted{"verify", {"--verify", "round.vxr"}, 0, 0, false, "", "round.vxr"},
                      // The desktop entry's `--replay %f` launched from the menu, with no file.
                      Accepted{"replay_no_file_plays", {"--replay"}, 0, 0, false},
                      Accepted{"replay_empty_file_plays", {"--fullscreen", "--replay", ""}, 0, 0, true},
                      Accepted{"replay_from_a_file_manager", {"--replay", "/home/p/My replays/a b.vxr"}, 0, 0, false,
                               "/home/p/My replays/a b.vxr"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Refused {
    const char *name;
    std::vector<const char *> args;
    // Only a part of the message, so the text around it can change without breaking the case.
    const char *says;
};

void PrintTo(const Refused &c, std::ostream *os) { *os << c.name; }

class RefusedOptions : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedOptions, PrintTheUsageToStderrAndExitTwo)
{
    const Refused &c = GetParam();
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("Usage: vextorm"), std::string::npos);
    // Nothing half-read reaches the window.
    EXPECT_EQ(p.request.width, 0);
    // The "unknown" case gives this check its weight: --fullscreen is valid and comes before the
    // bad option, yet it must not show in the request.
    EXPECT_FALSE(p.request.fullscreen);
}

// Sizes are tried just past the edge: 319x240 is refused where 320x240 passes above, and
// 99999999999 does not fit a 32-bit int, so it has to be refused, not wrapped into range. An empty
// file is an error for --verify, though --replay accepts it. The "board_name_alone" case holds
// only without VEXTORM_BOARD, as a board from the environment would let the name through.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOptions,
    ::testing::Values(Refused{"unknown", {"--fullscreen", "--bogus"}, "unknown option '--bogus'"},
                      Refused{"argument", {"city"}, "unknown option 'city'"},
                      Refused{"no_size", {"--window"}, "--window needs a size"},
                      Refused{"no_height", {"--window", "1024"}, "'1024' is not a window size"},
                      Refused{"empty_side", {"--window", "x768"}, "'x768' is not a window size"},
                      Refused{"three_sides", {"--window", "1024x768x2"}, "is not a window size"},
                      Refused{"negative", {"--window", "-800x600"}, "is not a window size"},
                      Refused{"too_small", {"--window=319x240"}, "'319x240' is not a window size"},
                      Refused{"too_large", {"--window", "16385x1000"}, "is not a window size"},
                      Refused{"overflowing", {"--window", "99999999999x600"}, "is not a window size"},
                      Refused{"verify_no_file", {"--verify"}, "--verify needs a replay file"},
                      Refused{"verify_empty_file", {"--verify", ""}, "--verify needs a replay file"},
                      Refused{"replay_twice", {"--replay", "a.vxr", "--replay", "b.vxr"}, "--replay given twice"},
                      Refused{"verify_and_watch", {"--verify", "a.vxr", "--replay", "a.vxr"}, "--verify opens no window"},
                      Refused{"verify_in_a_window", {"--fullscreen", "--verify", "a.vxr"}, "--verify opens no window"},
                      Refused{"board_no_url", {"--board"}, "--board needs a value"},
                      Refused{"board_not_http", {"--board", "ftp://board"}, "is no board's address"},
                      Refused{"board_no_host", {"--board", "http:///v1"}, "is no board's address"},
                      Refused{"board_space", {"--board", "http://a b"}, "is no board's address"},
                      Refused{"board_name_long", {"--board", "http://b", "--board-name", "ABCD"}, "not three of"},
                      Refused{"board_name_sign", {"--board", "http://b", "--board-name", "A-B"}, "not three of"},
                      Refused{"board_name_alone", {"--board-name", "ABC"}, "--board-name needs a board"},
                      Refused{"board_verify", {"--board", "http://b", "--verify", "a.vxr"}, "--verify opens no window"},
                      Refused{"board_watch", {"--board", "http://b", "--replay", "a.vxr"}, "plays on no board"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Options, HelpAndVersionPrintToStdoutAndExitZero)
{
    // The valid --window before --help does not stop the help, and --bogus after it brings no
    // error, so nothing past --help is judged.
    const Parsed help = parse({"--window", "800x600", "--help", "--bogus"});
    EXPECT_EQ(help.status, 0);
    // rfind() with position 0 can match only at the start, so this asks whether the text begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: vextorm [--window WxH] [--fullscreen] [--replay FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("vextorm --verify FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vextorm ", 0), 0u) << version.out;
    // The version must end its line, so that a shell prompt or a script reading it starts on a
    // fresh one.
    EXPECT_EQ(version.out.back(), '\n');
    EXPECT_EQ(version.out.find("unknown"), std::string::npos) << "the build gives the version";
    EXPECT_EQ(version.err, "");
}

}  // namespace
