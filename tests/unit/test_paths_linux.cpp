// Where the desktop game finds its pictures and sounds and keeps its record:
// in place, installed (with the XDG rules for the record), or with no data at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/desktop.h"

namespace {

// The made-up file system: which directories hold gfx/ and sfx/.
bool cwd_has_data = false;
// The probe receives nothing but a directory, so the tests describe the file system through these
// two flags and must set them before each call of decide_paths.
bool install_has_data = false;

// Only two directories can ever hold data: the working directory, asked for as a single dot, and
// the exact path derived from the test executable. A path built with a doubled or trailing slash
// would not match.
bool fake_holds_data(const char *dir)
{
    if (std::string(dir) == ".") return cwd_has_data;
    return install_has_data && std::string(dir) == "/opt/vx/share/games/vextorm";
}

struct PathCase {
    const char *name;
    bool cwd_data, install_data;
    // Null stands for a variable that is not set, or for an executable whose path is unknown.
    const char *xdg, *home, *exe;
    bool installed, found;
    const char *prefix, *record_dir, *record;
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, AreDecidedFromTheSurroundings)
{
    const PathCase &c = GetParam();
    cwd_has_data = c.cwd_data;
    install_has_data = c.install_data;
    // The environment and the file probe are passed in, so the result does not depend on the
    // machine that runs the test.
    const GamePaths p = decide_paths(PathSurroundings{c.xdg, c.home, c.exe, fake_holds_data});
    EXPECT_EQ(p.installed, c.installed);
    EXPECT_EQ(p.data_found, c.found);
    EXPECT_STREQ(p.asset_prefix, c.prefix);
    EXPECT_STREQ(p.record_dir, c.record_dir);
    EXPECT_STREQ(p.record, c.record);
}

// Dropping the last two parts, games and vextorm, leaves the prefix /opt/vx, and the data is then
// expected in /opt/vx/share/games/vextorm.
const char *const exe = "/opt/vx/games/vextorm";

// Data found under the prefix wins over the working directory. An installed game takes
// XDG_DATA_HOME if it is an absolute path, then HOME with .local/share, and otherwise keeps no
// record, shown by two empty strings. When not installed, the record is the relative user.dat, and
// the empty record_dir means there is no directory to make.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paths,
    ::testing::Values(
        // The build tree, with no data beside the executable: the working directory, as the run command needs.
        PathCase{"in_place", true, false, "/x/data", "/home/p", exe, false, true, "", "", "user.dat"},
        // Installed, a working directory holding gfx/ and sfx/ (empty ones, say) is not the game's.
        PathCase{"installed_ignores_working_directory", true, true, "/x/data", "/home/p", exe, true, true,
                 "/opt/vx/share/games/vextorm/", "/x/data/vextorm", "/x/data/vextorm/user.dat"},
        PathCase{"installed_xdg", false, true, "/x/data", "/home/p", exe, true, true,
                 "/opt/vx/share/games/vextorm/", "/x/data/vextorm", "/x/data/vextorm/user.dat"},
        PathCase{"installed_xdg_unset", false, true, nullptr, "/home/p", exe, true, true,
                 "/opt/vx/share/games/vextorm/", "/home/p/.local/share/vextorm",
                 "/home/p/.local/share/vextorm/user.dat"},
        PathCase{"installed_xdg_relative", false, true, "data", "/home/p", exe, true, true,
                 "/opt/vx/share/games/vextorm/", "/home/p/.local/share/vextorm",
                 "/home/p/.local/share/vextorm/user.dat"},
        PathCase{"installed_xdg_empty", false, true, "", "/home/p", exe, true, true, "/opt/vx/share/games/vextorm/",
                 "/home/p/.local/share/vextorm", "/home/p/.local/share/vextorm/user.dat"},
        PathCase{"installed_xdg_without_home", false, true, "/x/data", nullptr, exe, true, true,
                 "/opt/vx/share/games/vextorm/", "/x/data/vextorm", "/x/data/vextorm/user.dat"},
        // No usable home at all: the record is not kept.
        PathCase{"installed_no_home", false, true, nullptr, nullptr, exe, true, true, "/opt/vx/share/games/vextorm/",
                 "", ""},
        PathCase{"installed_home_relative", false, true, "", "home/p", exe, true, true,
                 "/opt/vx/share/games/vextorm/", "", ""},
        // No data anywhere: everything as in the build tree, and nothing beside the binary.
        PathCase{"no_data", false, false, "/x/data", "/home/p", exe, false, false, "", "", "user.dat"},
        PathCase{"exe_unknown", false, true, "/x/data", "/home/p", nullptr, false, false, "", "", "user.dat"}),
    [](const auto &info) { return std::string(info.param.name); });

// data_dir names the place that was searched even when nothing was found there. An executable
// directly under the root must still give a path with a single leading slash, and an unknown one
// gives an empty string, not null.
TEST(PathsBeside, TheDataIsLookedForUnderThePrefixOfTheExecutable)
{
    cwd_has_data = false;
    install_has_data = false;
    EXPECT_STREQ(decide_paths(PathSurroundings{nullptr, "/h", exe, fake_holds_data}).data_dir,
                 "/opt/vx/share/games/vextorm");
    EXPECT_STREQ(decide_paths(PathSurroundings{nullptr, "/h", "/vextorm", fake_holds_data}).data_dir,
                 "/share/games/vextorm");
    EXPECT_STREQ(decide_paths(PathSurroundings{nullptr, "/h", nullptr, fake_holds_data}).data_dir, "");
}

TEST(PathsBeside, WhyNoRecordIsKeptIsWhatIsWrong)
{
    // An XDG_DATA_HOME longer than PATH_MAX was said to be an unset HOME.
    cwd_has_data = false;
    install_has_data = true;
    // This is PATH_MAX - 9 characters long, so it fits by itself. With /vextorm and /user.dat
    // added it is 17 longer, which is PATH_MAX + 8 and too long. Through HOME the addition is
    // longer still.
    const std::string long_dir = "/" + std::string(PATH_MAX - 10, 'h');
    struct Case {
        const char *what;
        const char *xdg, *home;
        const char *why;
    };
    // A relative XDG_DATA_HOME is passed over as if unset, so the reason given then concerns HOME,
    // the last place tried. A value that is too long is reported under its own name and is not
    // passed over, even with a good HOME beside it.
    const Case cases[] = {
        {"XDG_DATA_HOME too long", long_dir.c_str(), "/home/p", "XDG_DATA_HOME is too long for a path"},
        {"HOME too long", nullptr, long_dir.c_str(), "HOME is too long for a path"},
        {"HOME unset", "relative", nullptr, "no usable home directory (HOME unset or not absolute)"},
        {"HOME relative", nullptr, "home/p", "no usable home directory (HOME unset or not absolute)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GamePaths p = decide_paths(PathSurroundings{c.xdg, c.home, exe, fake_holds_data});
        EXPECT_TRUE(p.installed);
        // A path that does not fit is given up whole; one cut short would name some other file.
        EXPECT_STREQ(p.record, "");
        EXPECT_STREQ(p.record_dir, "");
        ASSERT_NE(p.no_record, nullptr);
        EXPECT_STREQ(p.no_record, c.why);
    }
    const GamePaths kept = decide_paths(PathSurroundings{"/x/data", "/home/p", exe, fake_holds_data});
    // Null is the sign that a record is kept.
    EXPECT_EQ(kept.no_record, nullptr);
}

class RecordDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/vextorm_paths_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    // This runs even if SetUp failed. dir_ is then empty, and the quotes turn it into an empty
    // argument that removes nothing.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

// The scratch directory starts empty, so all three levels have to be created by the one call, and
// each is checked for itself: a parent left open to others would show here.
TEST_F(RecordDir, IsMadeWithItsParentsPrivateToThePlayer)
{
    const std::string record_dir = dir_ + "/.local/share/vextorm";
    ASSERT_TRUE(make_record_dir(record_dir.c_str()));
    struct stat st;
    for (const std::string &d : {dir_ + "/.local", dir_ + "/.local/share", record_dir}) {
        ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask drops the file type bits and leaves the permissions; 0700 gives access to the
        // owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    // Already there is as good.
    EXPECT_TRUE(make_record_dir(record_dir.c_str()));
}

TEST_F(RecordDir, AFileInTheWayOrARelativePathFails)
{
    const std::string file = dir_ + "/share";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Here the file stands where a parent directory is needed.
    EXPECT_FALSE(make_record_dir((file + "/vextorm").c_str()));
    // Here the last part itself exists but is a file. mkdir reports an existing file and an
    // existing directory with the same error, so the two have to be told apart.
    EXPECT_FALSE(make_record_dir(file.c_str()));
    // A relative path is refused, as it would create directories wherever the game happened to be
    // started.
    EXPECT_FALSE(make_record_dir("relative/vextorm"));
    EXPECT_FALSE(make_record_dir(""));
}

}  // namespace
