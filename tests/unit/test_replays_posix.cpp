// The Linux desktop's replays/ on the file system: written beside the record, the
// best and the 20 most recent kept, nothing but the game's own replays removed,
// nothing written through a link.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "platform/sys.h"
#include "posix_test.h"
#include "record_dir.h"

class ReplaysDirPosix : public RecordDirTest {
protected:
    static void touch(const std::string &name) { put_file(("replays/" + name).c_str(), {1, 2, 3}); }
};

POSIX_TEST_F(ReplaysDirPosix, KeepsTheBestAndTheTwentyMostRecentAndNothingElseIsTouched, "symbolic links")
{
    ASSERT_EQ(mkdir("replays", 0755), 0);
    // Thirty earlier rounds, a minute apart; the best of them the fifth.
    for (int i = 0; i < 30; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "20200101-00%02d00-%d.vxr", i, i == 4 ? 9000000 : 1000 + i);
        touch(name);
    }
    // What the game never made is never removed, even named like a replay.
    touch("notes.txt");
    touch("20190101-000000-1.vxr.tmp");
    ASSERT_EQ(mkdir("replays/20100101-000000-99999999.vxr", 0755), 0);
    ASSERT_EQ(symlink("/nowhere", "replays/20100101-000001-99999998.vxr"), 0);

    const unsigned char bytes[] = {9, 9, 9};
    ASSERT_TRUE(replay_keep(bytes, 3, 4321, true));

    // Its name: the time it ended, in UTC, and its score.
    const time_t now = std::time(nullptr);
    struct tm t;
    gmtime_r(&now, &t);
    char today[16];
    std::strftime(today, sizeof today, "%Y%m%d-", &t);
    std::string newest;
    int replays = 0;
    DIR *d = opendir("replays");
    ASSERT_NE(d, nullptr);
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind(today, 0) == 0) newest = name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vxr") == 0 && name.rfind("2020", 0) == 0) replays++;
    }
    closedir(d);
    ASSERT_EQ(newest.size(), std::string("20200101-000000-4321.vxr").size()) << newest;
    EXPECT_EQ(newest.substr(newest.size() - 9), "-4321.vxr");
    EXPECT_EQ(file_bytes(("replays/" + newest).c_str()), (std::vector<unsigned char>{9, 9, 9}));

    // The 19 most recent earlier ones and the best.
    EXPECT_EQ(replays, 20);
    for (int i = 0; i < 30; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "replays/20200101-00%02d00-%d.vxr", i, i == 4 ? 9000000 : 1000 + i);
        EXPECT_EQ(exists(name), i == 4 || i >= 11) << name;
    }
    for (const char *kept : {"replays/notes.txt", "replays/20190101-000000-1.vxr.tmp",
                             "replays/20100101-000000-99999999.vxr"})
        EXPECT_TRUE(exists(kept)) << kept;
    struct stat st;
    EXPECT_EQ(lstat("replays/20100101-000001-99999998.vxr", &st), 0);
}

POSIX_TEST_F(ReplaysDirPosix, AReplayThatCannotBeWrittenCostsOneLine, "symbolic links")
{
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    const struct {
        const char *name;
        void (*make)();
    } cases[] = {
        {"replays is a file", [] { put_file("replays", {0}); }},
        {"replays is a link to a directory", [] { ASSERT_EQ(symlink("elsewhere", "replays"), 0); }},
        {"replays is a dangling link", [] { ASSERT_EQ(symlink("nowhere", "replays"), 0); }},
    };
    for (const auto &c : cases) {
        c.make();
        const unsigned char bytes[] = {1};
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(replay_keep(bytes, 1, 10, true)) << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("this round's replay"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        unlink("replays");
    }
    DIR *d = opendir("elsewhere");
    int entries = 0;
    while (const dirent *e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 0) << "written through the link";
}

