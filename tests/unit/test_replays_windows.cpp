// Windows' replays\ on its file system: written beside the record, the best and the
// 20 most recent kept, nothing but the game's own replays removed.
#include <filesystem>
#include <string>

#include "platform/replay_names.h"
#include "platform/sys.h"
#include "record_dir.h"

namespace fs = std::filesystem;

class ReplaysDirWindows : public RecordDirTest {};

TEST_F(ReplaysDirWindows, KeepsTheBestAndTheTwentyMostRecentAndNothingElseIsTouched)
{
    fs::create_directory("replays");
    // The names come from the game's own replay_name, a minute apart and all beginning with 2020.
    // The fifth scores highest but is among the oldest, so only the rule about the best can keep
    // it.
    for (int i = 0; i < 30; i++) {
        char name[replay_name_size];
        replay_name(name, 1577836800 + 60 * i, i == 4 ? 9000000 : 1000 + i);
        put_file(("replays/" + std::string(name)).c_str(), {1, 2, 3});
    }
    put_file("replays/notes.txt", {0});
    // A directory with a valid name, older than the rest and with a higher score: it must be
    // neither removed nor taken for the best.
    fs::create_directory("replays/20100101-000000-99999999.vxr");

    const unsigned char bytes[] = {9, 9, 9};
    ASSERT_TRUE(replay_keep(bytes, 3, 4321, true));

    int ours = 0, newest = 0;
    for (const auto &e : fs::directory_iterator("replays")) {
        const std::string name = e.path().filename().string();
        // A negative score marks a name that is no replay's, such as notes.txt. The directory has
        // a good name, so the file type has to rule it out.
        if (replay_name_score(name.c_str()) < 0 || !e.is_regular_file()) continue;
        ours++;
        if (name.rfind("2020", 0) != 0) {
            newest++;
            EXPECT_EQ(name.substr(name.size() - 9), "-4321.vxr");
            EXPECT_EQ(file_bytes(e.path().string().c_str()), (std::vector<unsigned char>{9, 9, 9}));
        }
    }
    EXPECT_EQ(newest, 1);
    // The new replay, the 19 latest earlier ones (11 to 29) and the best (4).
    EXPECT_EQ(ours, 21);
    for (int i = 0; i < 30; i++) {
        char name[replay_name_size];
        replay_name(name, 1577836800 + 60 * i, i == 4 ? 9000000 : 1000 + i);
        EXPECT_EQ(fs::exists("replays/" + std::string(name)), i == 4 || i >= 11) << name;
    }
    EXPECT_TRUE(fs::exists("replays/notes.txt"));
    EXPECT_TRUE(fs::is_directory("replays/20100101-000000-99999999.vxr"));
}

TEST_F(ReplaysDirWindows, AReplayThatCannotBeWrittenCostsOneLine)
{
    // A plain file holds the directory's name, so there is nowhere to put a replay.
    put_file("replays", {0});
    const unsigned char bytes[] = {1};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(replay_keep(bytes, 1, 10, true));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("this round's replay"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}
