// The Linux desktop's replays/ on the file system: written beside the record, the
// best and the 20 most recent kept, nothing but the game's own replays removed,
// nothing written through a link; the best judged by each file's own header, the
// newest by its number whatever the clock says, two games' keeps one after the
// other, and what a killed save left taken away by the next keep.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/lock_wait.h"
#include "platform/replay_names.h"
#include "platform/sys.h"
#include "posix_test.h"
#include "record_dir.h"
#include "replay_bytes.h"

namespace {

class ReplaysDirPosix : public RecordDirTest {
protected:
    static void touch(const std::string &name) { put_file(("replays/" + name).c_str(), {1, 2, 3}); }
    static void put_replay(const std::string &name, int score) { put_file(("replays/" + name).c_str(), replay_bytes(score)); }

    static bool keep(int score)
    {
        const std::vector<unsigned char> bytes = replay_bytes(score);
        return replay_keep(bytes.data(), static_cast<long>(bytes.size()), score, true, replay_judge());
    }

    // The names in replays/ that are named as the game names its replays, sorted.
    static std::vector<std::string> named()
    {
        std::vector<std::string> out;
        for (const std::string &name : entries("replays"))
            if (replay_name_score(name.c_str()) >= 0) out.push_back(name);
        return out;
    }

    // The numbered one of that number, or "".
    static std::string numbered(long long sequence)
    {
        for (const std::string &name : named()) {
            ReplayName parsed;
            if (replay_name_parse(name.c_str(), &parsed) && parsed.sequence == sequence) return name;
        }
        return "";
    }
};

SaveStep kill_at;

// A game killed at a step of its keep's save: a forked child whose hook kills it there.
void keep_killed_at(SaveStep at)
{
    kill_at = at;
    const pid_t pid = fork();
    if (pid == 0) {
        save_step_hook = [](SaveStep next) {
            if (next == kill_at) raise(SIGKILL);
        };
        const std::vector<unsigned char> bytes = replay_bytes(7);
        replay_keep(bytes.data(), static_cast<long>(bytes.size()), 7, true, replay_judge());
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
}

}  // namespace

POSIX_TEST_F(ReplaysDirPosix, KeepsTheBestAndTheTwentyMostRecentAndNothingElseIsTouched, "symbolic links")
{
    ASSERT_EQ(mkdir("replays", 0755), 0);
    // Thirty earlier rounds, named as the game named them before it numbered
    // them, a minute apart; the best of them the fifth.
    for (int i = 0; i < 30; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "20200101-00%02d00-%d.vxr", i, i == 4 ? 9000000 : 1000 + i);
        put_replay(name, i == 4 ? 9000000 : 1000 + i);
    }
    // What the game never made is never removed, even named like a replay.
    touch("notes.txt");
    touch("notes.vxr.tmp");
    ASSERT_EQ(mkdir("replays/20100101-000000-99999999.vxr", 0755), 0);
    ASSERT_EQ(symlink("/nowhere", "replays/20100101-000001-99999998.vxr"), 0);

    const std::vector<unsigned char> bytes = replay_bytes(4321);
    ASSERT_TRUE(replay_keep(bytes.data(), static_cast<long>(bytes.size()), 4321, true, replay_judge()));

    // Its name: the first number, the time it ended, in UTC, and its score.
    const time_t now = std::time(nullptr);
    struct tm t;
    gmtime_r(&now, &t);
    char today[24];
    std::strftime(today, sizeof today, "000001-%Y%m%d-", &t);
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
    ASSERT_EQ(newest.size(), std::string("000001-20200101-000000-4321.vxr").size()) << newest;
    EXPECT_EQ(newest.substr(newest.size() - 9), "-4321.vxr");
    EXPECT_EQ(file_bytes(("replays/" + newest).c_str()), bytes);

    // The 19 most recent earlier ones and the best.
    EXPECT_EQ(replays, 20);
    for (int i = 0; i < 30; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "replays/20200101-00%02d00-%d.vxr", i, i == 4 ? 9000000 : 1000 + i);
        EXPECT_EQ(exists(name), i == 4 || i >= 11) << name;
    }
    for (const char *kept : {"replays/notes.txt", "replays/notes.vxr.tmp", "replays/20100101-000000-99999999.vxr"})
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
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(keep(10)) << c.name;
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

POSIX_TEST_F(ReplaysDirPosix, TheBestIsJudgedByEachReplaysOwnHeaderNeverByItsName, "mkdir")
{
    // The player's best, then twenty later rounds, named before the game numbered them.
    ASSERT_EQ(mkdir("replays", 0755), 0);
    put_replay("20260101-000000-50000.vxr", 50000);
    for (int i = 1; i <= 20; i++) put_replay("20260101-0000" + std::to_string(10 + i) + "-" + std::to_string(100 + i) + ".vxr", 100 + i);
    // Files that only claim, by their names, to be something better.
    const std::vector<std::string> never_the_best = {
        "20000101-000000-99999999.vxr",  // empty
        "20000101-000001-88888888.vxr",  // text
        "20000101-000002-77777777.vxr",  // another version's replay
    };
    put_file(("replays/" + never_the_best[0]).c_str(), {});
    put_file(("replays/" + never_the_best[1]).c_str(), {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'p', 'l', 'a', 'y'});
    put_file(("replays/" + never_the_best[2]).c_str(), replay_bytes(77777777, "0.0.1"));
    put_file("replays/20000101-000000-9999999999.vxr", {});  // no score of the game's: not even named as one
    // A friend's replay renamed to claim 266814: its header says 1000, and it is old.
    put_replay("20000101-000003-266814.vxr", 1000);

    ASSERT_TRUE(keep(10));

    EXPECT_TRUE(exists("replays/20260101-000000-50000.vxr")) << "the player's own best went";
    for (const std::string &name : never_the_best) EXPECT_TRUE(exists(("replays/" + name).c_str())) << name;
    EXPECT_TRUE(exists("replays/20000101-000000-9999999999.vxr"));
    EXPECT_FALSE(exists("replays/20000101-000003-266814.vxr")) << "an old replay scoring 1000 stays";
    EXPECT_NE(numbered(1), "");
    EXPECT_EQ(named().size(), 21u + never_the_best.size());
}

POSIX_TEST_F(ReplaysDirPosix, AClockSetBackOrOnceAheadNeverCostsTheNewReplay, "mkdir")
{
    // Twenty rounds played with the clock in 2099, named as the game named them
    // before it numbered them, and as it names them now; the clock now is earlier.
    const struct {
        const char *what;
        bool numbered;
    } cases[] = {{"unnumbered names", false}, {"numbered names", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf replays && mkdir replays"), 0);
        for (int i = 1; i <= 20; i++) {
            char name[replay_name_size];
            if (c.numbered)
                replay_name(name, i, 4102444800 + 60 * i, i == 1 ? 9000 : 5000 + i);
            else
                std::snprintf(name, sizeof name, "20990101-00%02d00-%d.vxr", i, i == 1 ? 9000 : 5000 + i);
            put_replay(name, i == 1 ? 9000 : 5000 + i);
        }
        const long long first = c.numbered ? 21 : 1;
        for (int round = 0; round < 3; round++) {
            const std::vector<std::string> before = named();
            ASSERT_TRUE(keep(round + 1));
            // Each round's replay is there after its own keep, numbered one more
            // than the highest before it.
            std::vector<std::string> added;
            for (const std::string &name : named())
                if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
            ASSERT_EQ(added.size(), 1u) << "round " << round << ": its replay went at once";
            ReplayName parsed{};
            ASSERT_TRUE(replay_name_parse(added[0].c_str(), &parsed)) << added[0];
            EXPECT_EQ(parsed.sequence, first + round) << added[0];
        }
        EXPECT_EQ(named().size(), 21u);  // the 20 most recent and the best, the oldest
        EXPECT_NE(numbered(first), "");
    }
}

POSIX_TEST_F(ReplaysDirPosix, WhatAKilledSaveLeftGoesAtTheNextKeepWhateverItsSize, "fork, kill -9")
{
    ASSERT_EQ(mkdir("replays", 0755), 0);
    put_replay("000001-20260101-000000-100.vxr", 100);
    // What is not a save's leftover stays.
    ASSERT_EQ(mkdir("replays/000009-20200101-000000-1.vxr.tmp", 0755), 0);
    touch("notes.vxr.tmp");
    // Killed before a byte was written, and between the temporary file and its rename.
    const struct {
        SaveStep at;
        bool with_bytes;
    } cases[] = {{SaveStep::write, false}, {SaveStep::rename, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.with_bytes ? "killed before its rename" : "killed before its first byte");
        keep_killed_at(c.at);
        std::vector<std::string> left;
        for (const std::string &name : entries("replays"))
            if (replay_temp_name(name.c_str()) && std::filesystem::is_regular_file("replays/" + name))
                left.push_back(name);
        ASSERT_EQ(left.size(), 1u) << "the kill left no temporary file";
        EXPECT_EQ(file_bytes(("replays/" + left[0]).c_str()).empty(), !c.with_bytes);

        ASSERT_TRUE(keep(5));
        EXPECT_FALSE(exists(("replays/" + left[0]).c_str())) << left[0];
        EXPECT_TRUE(std::filesystem::is_directory("replays/000009-20200101-000000-1.vxr.tmp"));
        EXPECT_TRUE(exists("replays/notes.vxr.tmp"));
    }
    EXPECT_EQ(named().size(), 3u);
}

POSIX_TEST_F(ReplaysDirPosix, AKeepWaitsForAnotherGamesKeepAndGivesUpOnAHeldLock, "fork, flock")
{
    ASSERT_EQ(mkdir("replays", 0755), 0);
    for (int i = 1; i <= 20; i++) {
        char name[replay_name_size];
        replay_name(name, i, 1600000000 + 60 * i, i == 1 ? 9000000 : 100 + i);
        put_replay(name, i == 1 ? 9000000 : 100 + i);
    }
    // Another game's keep, stopped for a moment just before its rename, with the
    // directory's lock held: this keep waits for it, and both replays stay.
    int up[2];
    ASSERT_EQ(pipe(up), 0);
    static int reports;
    reports = up[1];
    const pid_t other = fork();
    if (other == 0) {
        save_step_hook = [](SaveStep next) {
            if (next != SaveStep::rename) return;
            if (write(reports, "r", 1) != 1) _exit(3);
            usleep(300 * 1000);
        };
        _exit(keep(11) ? 0 : 1);
    }
    char at = 0;
    ASSERT_EQ(read(up[0], &at, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(keep(12));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(waited, 0.2);
    EXPECT_EQ(numbered(21).substr(numbered(21).size() - 7), "-11.vxr");
    EXPECT_EQ(numbered(22).substr(numbered(22).size() - 7), "-12.vxr");
    EXPECT_EQ(named().size(), 21u);

    // A game stopped with the lock held: the keep gives up after two seconds, in one
    // line, and nothing in the directory changes.
    const pid_t holder = fork();
    if (holder == 0) {
        const int dir = open("replays", O_RDONLY | O_DIRECTORY);
        if (dir < 0 || flock(dir, LOCK_EX) != 0 || write(reports, "h", 1) != 1) _exit(3);
        pause();
        _exit(0);
    }
    ASSERT_EQ(read(up[0], &at, 1), 1);
    const std::vector<std::string> before = entries("replays");
    ::testing::internal::CaptureStderr();
    const auto held_start = std::chrono::steady_clock::now();
    EXPECT_FALSE(keep(13));
    const double gave_up = std::chrono::duration<double>(std::chrono::steady_clock::now() - held_start).count();
    const std::string err = ::testing::internal::GetCapturedStderr();
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(up[0]);
    close(up[1]);
    EXPECT_GE(gave_up, lock_wait_ms / 1000.0);
    EXPECT_LT(gave_up, lock_wait_ms / 1000.0 + 2);
    EXPECT_NE(err.find("this round's replay is not kept"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(entries("replays"), before);
}

POSIX_TEST_F(ReplaysDirPosix, ThreeGamesKeepingAtOnceAmongManyFilesLoseNoneOfTheNewest, "fork")
{
    // Links named as replays, each looked at in every listing, make the listings
    // long enough for another game's keep to land in the middle of one; a prune
    // then took replays another game had just reported kept (now and then here,
    // with 200,000 other files and slowed listings always).
    ASSERT_EQ(mkdir("replays", 0755), 0);
    for (int i = 0; i < 5000; i++) {
        char name[48];
        std::snprintf(name, sizeof name, "replays/19990101-000000-%d.vxr", i);
        ASSERT_EQ(symlink("nowhere", name), 0);
    }
    put_replay("20000101-000000-99000000.vxr", 99000000);  // the best, never in question
    const int log = open("kept.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(log, 0);
    constexpr int games = 3, rounds = 12;
    pid_t pids[games];
    for (int g = 0; g < games; g++) {
        pids[g] = fork();
        if (pids[g] == 0) {
            for (int r = 0; r < rounds; r++) {
                const int score = 1 + 100 * g + r;
                if (!keep(score)) _exit(1);
                const std::string line = std::to_string(score) + "\n";
                if (write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(2);
            }
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(log);
    std::vector<int> kept;
    const std::vector<unsigned char> text = file_bytes("kept.log");
    std::string number;
    for (unsigned char c : text) {
        if (c == '\n') {
            kept.push_back(std::stoi(number));
            number.clear();
        } else {
            number += static_cast<char>(c);
        }
    }
    ASSERT_EQ(kept.size(), static_cast<size_t>(games * rounds));
    // The last fifteen reported kept are all there: a line is logged just after
    // its keep, so the very last few may come in another order than the keeps.
    const std::vector<std::string> there = named();
    for (size_t i = kept.size() - 15; i < kept.size(); i++) {
        const std::string tail = "-" + std::to_string(kept[i]) + ".vxr";
        EXPECT_TRUE(std::any_of(there.begin(), there.end(), [&](const std::string &n) {
            return n.size() > tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
        })) << "score " << kept[i] << ", kept " << kept.size() - i << " from the end";
    }
    EXPECT_EQ(there.size(), 5021u);
}
