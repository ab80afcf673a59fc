// Windows' replays\ on its file system: written beside the record, the best and the
// 20 most recent kept, nothing but the game's own replays removed; the best judged
// by each file's own header, the newest by its number whatever the clock says,
// another game's lock waited for and a held one given up on, and a save's leftover
// taken away by the next keep.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "lock_holder.h"
#include "platform/lock_wait.h"
#include "platform/replay_names.h"
#include "platform/sys.h"
#include "record_dir.h"
#include "replay_bytes.h"

namespace fs = std::filesystem;

namespace {

// Seeds a replays directory by hand, runs the real replay_keep on it, and reads back which names
// are left. Every path is relative, so the seeding, the keep and the checks all meet in the
// current directory's replays. Seeding goes round replay_keep, so nothing is pruned until a test
// calls it, and the listing helpers look at names alone while the judging of the best reads
// headers.
class ReplaysDirWindows : public RecordDirTest {
protected:
    // The name and the header's score are given separately, so a test can make a file whose name
    // claims 266814 while its header holds 1000.
    static void put_replay(const std::string &name, int score) { put_file(("replays/" + name).c_str(), replay_bytes(score)); }

    // The same score goes into the bytes and the argument, so a replay kept this way never
    // disagrees with itself. The result is replay_keep's own: false when the round was not kept.
    static bool keep(int score)
    {
        const std::vector<unsigned char> bytes = replay_bytes(score);
        return replay_keep(bytes.data(), static_cast<long>(bytes.size()), score, true, replay_judge());
    }

    // Goes by the name only: a directory, an empty file or plain text counts here if it is named
    // like a replay, so the sizes expected below include such entries.
    static std::vector<std::string> named()
    {
        std::vector<std::string> out;
        for (const std::string &name : entries("replays"))
            if (replay_name_score(name.c_str()) >= 0) out.push_back(name);
        return out;
    }

    // Names without a number are passed over, and "" means no match. Check for "" before cutting a
    // tail off the result: substr with size() - 9 on an empty string throws.
    static std::string numbered(long long sequence)
    {
        for (const std::string &name : named()) {
            ReplayName parsed;
            if (replay_name_parse(name.c_str(), &parsed) && parsed.sequence == sequence) return name;
        }
        return "";
    }
};

}  // namespace

TEST_F(ReplaysDirWindows, KeepsTheBestAndTheTwentyMostRecentAndNothingElseIsTouched)
{
    fs::create_directory("replays");
    // Thirty earlier rounds, named before the game numbered them.
    const auto earlier = [](int i) {
        char name[replay_name_size];
        // For i = 4 this gives 20200101-000400-9000000.vxr, the best but among the oldest; i = 5
        // gives 20200101-000500-1005.vxr.
        std::snprintf(name, sizeof name, "20200101-00%02d00-%d.vxr", i, i == 4 ? 9000000 : 1000 + i);
        return std::string(name);
    };
    for (int i = 0; i < 30; i++) put_replay(earlier(i), i == 4 ? 9000000 : 1000 + i);
    put_file("replays/notes.txt", {0});
    fs::create_directory("replays/20100101-000000-99999999.vxr");

    const std::vector<unsigned char> bytes = replay_bytes(4321);
    ASSERT_TRUE(replay_keep(bytes.data(), static_cast<long>(bytes.size()), 4321, true, replay_judge()));

    // None of the seeded names carries a number, so the first keep takes 1.
    const std::string newest = numbered(1);
    ASSERT_NE(newest, "");
    EXPECT_EQ(newest.substr(newest.size() - 9), "-4321.vxr");
    EXPECT_EQ(file_bytes(("replays/" + newest).c_str()), bytes);
    // The new replay and rounds 11 to 29 make the 20 most recent, round 4 is the best, and the
    // directory is the 22nd name.
    EXPECT_EQ(named().size(), 22u);  // 21 replays and the directory named as one
    for (int i = 0; i < 30; i++) EXPECT_EQ(fs::exists("replays/" + earlier(i)), i == 4 || i >= 11) << earlier(i);
    EXPECT_TRUE(fs::exists("replays/notes.txt"));
    EXPECT_TRUE(fs::is_directory("replays/20100101-000000-99999999.vxr"));
}

TEST_F(ReplaysDirWindows, AReplayThatCannotBeWrittenCostsOneLine)
{
    // A plain file stands where the directory has to be, so the keep has nowhere to write.
    put_file("replays", {0});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(keep(10));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("this round's replay"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(ReplaysDirWindows, TheBestIsJudgedByEachReplaysOwnHeaderNeverByItsName)
{
    fs::create_directory("replays");
    put_replay("20260101-000000-50000.vxr", 50000);
    // Adding 10 keeps the seconds at two digits, 11 to 30, so the names sort in the order played.
    // With the new round there are 21 later than the 50000 one, which then stays only for its
    // score.
    for (int i = 1; i <= 20; i++) put_replay("20260101-0000" + std::to_string(10 + i) + "-" + std::to_string(100 + i) + ".vxr", 100 + i);
    const std::vector<std::string> never_the_best = {"20000101-000000-99999999.vxr", "20000101-000001-88888888.vxr",
                                                     "20000101-000002-77777777.vxr"};
    put_file(("replays/" + never_the_best[0]).c_str(), {});
    put_file(("replays/" + never_the_best[1]).c_str(), {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'p', 'l', 'a', 'y'});
    put_file(("replays/" + never_the_best[2]).c_str(), replay_bytes(77777777, "0.0.1"));
    put_file("replays/20000101-000000-9999999999.vxr", {});
    put_replay("20000101-000003-266814.vxr", 1000);

    ASSERT_TRUE(keep(10));

    EXPECT_TRUE(fs::exists("replays/20260101-000000-50000.vxr")) << "the player's own best went";
    for (const std::string &name : never_the_best) EXPECT_TRUE(fs::exists("replays/" + name)) << name;
    EXPECT_TRUE(fs::exists("replays/20000101-000000-9999999999.vxr"));
    EXPECT_FALSE(fs::exists("replays/20000101-000003-266814.vxr"));
    EXPECT_NE(numbered(1), "");
    // The new round, the later rounds 2 to 20 and the 50000 one make 21. The three false claimants
    // stay as well, and the ten-digit name is not counted.
    EXPECT_EQ(named().size(), 21u + never_the_best.size());
}

TEST_F(ReplaysDirWindows, AClockOnceAheadNeverCostsTheNewReplay)
{
    fs::create_directory("replays");
    for (int i = 1; i <= 20; i++) {
        char name[replay_name_size];
        // Round 1 is both the oldest and the best, so its score alone can keep it.
        replay_name(name, i, 4102444800 + 60 * i, i == 1 ? 9000 : 5000 + i);
        put_replay(name, i == 1 ? 9000 : 5000 + i);
    }
    for (int round = 0; round < 3; round++) {
        // Scores of 1 to 3 are the lowest here and today's date is the earliest, so only the
        // numbers 21 to 23 mark these as the newest.
        ASSERT_TRUE(keep(round + 1));
        EXPECT_NE(numbered(21 + round), "") << "round " << round << ": its replay went at once";
    }
    // Numbers 4 to 23 are the 20 most recent, and number 1 is the best.
    EXPECT_EQ(named().size(), 21u);
}

TEST_F(ReplaysDirWindows, ALeftoverTemporaryFileGoesAtTheNextKeepWhateverItsSize)
{
    // What a save cut short leaves (Windows has no kill -9 here: files nothing
    // holds open, with bytes and without).
    fs::create_directory("replays");
    put_file("replays/000001-20200101-000000-1.vxr.tmp", replay_bytes(1));
    // A digit after .tmp and an empty file: neither spares a leftover.
    put_file("replays/000002-20200101-000000-2.vxr.tmp3", {});
    fs::create_directory("replays/000009-20200101-000000-1.vxr.tmp");
    put_file("replays/notes.vxr.tmp", {1});
    ASSERT_TRUE(keep(5));
    EXPECT_FALSE(fs::exists("replays/000001-20200101-000000-1.vxr.tmp"));
    EXPECT_FALSE(fs::exists("replays/000002-20200101-000000-2.vxr.tmp3"));
    EXPECT_TRUE(fs::is_directory("replays/000009-20200101-000000-1.vxr.tmp"));
    EXPECT_TRUE(fs::exists("replays/notes.vxr.tmp"));
}

TEST_F(ReplaysDirWindows, AKeepWaitsForAnotherGamesLockAndGivesUpOnAHeldOne)
{
    fs::create_directory("replays");
    put_replay("000001-20200101-000000-100.vxr", 100);
    // Held for 300 ms: the keep waits, then keeps.
    ASSERT_TRUE(hold_directory_lock("replays", 300));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(keep(11));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    end_directory_lock_holder();
    // Less than the 300 ms of the hold, since part of it may have passed before the clock was
    // read.
    EXPECT_GT(waited, 0.2);
    EXPECT_NE(numbered(2), "");

    // Held by a game that never lets go: given up on after two seconds, in one line.
    ASSERT_TRUE(hold_directory_lock("replays", -1));
    // Taken after the first keep, so the comparison at the end shows that the refused one added,
    // pruned and left behind nothing.
    const std::vector<std::string> before = entries("replays");
    ::testing::internal::CaptureStderr();
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(keep(12));
    const double gave_up = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Ended before the checks, so a failed one cannot leave the holder running.
    end_directory_lock_holder();
    // With a wait of two seconds this accepts 1.95 to 4: a little early for timer rounding, and
    // late for a busy machine.
    EXPECT_GE(gave_up, lock_wait_ms / 1000.0 - 0.05);
    EXPECT_LT(gave_up, lock_wait_ms / 1000.0 + 2);
    EXPECT_NE(err.find("this round's replay is not kept"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(entries("replays"), before);
}
