// user.dat on what only POSIX file systems hold: FIFOs, sockets, devices and
// symbolic links at the record's name or its temporary name, permission modes,
// a file size limit, and two games saving at once (forked, with flock). The record's format and its atomic replace are tried on
// every platform in test_high_score_file.cpp.
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/lock_wait.h"
#include "platform/sys.h"
#include "posix_test.h"
#include "record_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

class HighScoreFilePosix : public RecordDirTest {
protected:
    static ino_t inode(const char *name)
    {
        struct stat st;
        return lstat(name, &st) == 0 ? st.st_ino : 0;
    }
};

const Bytes old_record = {'O', 'L', 'D', 0x00, 0x00, 0x00, 0x03};  // OLD, 3: any new score here beats it

}  // namespace

POSIX_TEST_F(HighScoreFilePosix, WhatSitsAtTheTemporaryNameNeitherStopsNorHangsASave, "FIFOs and symbolic links")
{
    // A FIFO there once froze the game on the initials screen.
    alarm(10);
    struct Case {
        const char *what;
        void (*make)();
    };
    const std::vector<Case> cases = {
        {"a FIFO", [] { ASSERT_EQ(mkfifo("user.dat.tmp", 0644), 0); }},
        {"a link", [] { ASSERT_EQ(symlink("elsewhere", "user.dat.tmp"), 0); }},
        {"a FIFO and a directory at the next name",
         [] {
             ASSERT_EQ(mkfifo("user.dat.tmp", 0644), 0);
             ASSERT_EQ(mkdir("user.dat.tmp1", 0755), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        put_file("user.dat", old_record);
        c.make();
        const std::vector<std::string> before = entries();
        set_entry("NEW", 5);
        write_high_score();
        EXPECT_EQ(file_bytes("user.dat"), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
        EXPECT_EQ(entries(), before);  // someone else's things, left alone; no stray temporary file
    }
    alarm(0);
}

POSIX_TEST_F(HighScoreFilePosix, OnlyACutShortSavesLeftoverIsRemoved, "fork and flock")
{
    // A save cut short leaves its temporary file with bytes in it and no lock on
    // it: the next save removes it. One a running save holds, or one still empty
    // (a save may have only just made it), is never touched.
    struct Case {
        const char *what;
        Bytes left;
        bool held;       // a running save's lock on it
        bool removed;
    };
    const std::vector<Case> cases = {
        {"cut short after its write", {'H', 'A', 'L', 'F'}, false, true},
        {"held by a running save", {'H', 'A', 'L', 'F'}, true, false},
        {"empty", {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        put_file("user.dat", old_record);
        put_file("user.dat.tmp", c.left);
        // The lock of another process: one taken here would be this save's own.
        int lock[2], done[2];
        ASSERT_EQ(pipe(lock), 0);
        ASSERT_EQ(pipe(done), 0);
        pid_t holder = -1;
        if (c.held) {
            holder = fork();
            ASSERT_GE(holder, 0);
            if (holder == 0) {
                const int fd = open("user.dat.tmp", O_RDONLY);
                const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
                const char ok = locked ? 'L' : 'x';
                if (write(lock[1], &ok, 1) != 1) _exit(1);
                char go;
                if (read(done[0], &go, 1) < 0) _exit(1);
                _exit(0);
            }
            char ok = 0;
            ASSERT_EQ(read(lock[0], &ok, 1), 1);
            ASSERT_EQ(ok, 'L');
        }
        set_entry("NEW", 5);
        write_high_score();
        EXPECT_EQ(file_bytes("user.dat"), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
        EXPECT_EQ(exists("user.dat.tmp"), !c.removed);
        if (!c.removed) EXPECT_EQ(file_bytes("user.dat.tmp"), c.left);
        EXPECT_FALSE(exists("user.dat.tmp1"));
        if (holder > 0) {
            ASSERT_EQ(write(done[1], "g", 1), 1);
            waitpid(holder, nullptr, 0);
        }
        for (int fd : {lock[0], lock[1], done[0], done[1]}) close(fd);
    }
}

namespace {

// Two games saving at once, each a forked process that stops before every step
// of its save (SaveStep) until told to go on, so a case can put the steps of
// the two in any order, and kill either after any of them.
struct Saver {
    pid_t pid = -1;
    int to = -1, from = -1;  // the go-ahead down, each step reached up
    Bytes record;
    int steps_done = 0;      // of create, write, sync, rename
    bool finished = false, saved = false;
};

int saver_in = -1, saver_out = -1;

void saver_step(SaveStep next)
{
    const char at = static_cast<char>('0' + static_cast<int>(next));
    if (write(saver_out, &at, 1) != 1) _exit(3);
    char go;
    if (read(saver_in, &go, 1) != 1) _exit(3);
}

Saver start_saver(const Bytes &record)
{
    Saver s;
    s.record = record;
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return s;
    s.pid = fork();
    if (s.pid == 0) {
        close(down[1]);
        close(up[0]);
        saver_in = down[0];
        saver_out = up[1];
        save_step_hook = saver_step;
        // The save helper itself: games take the record's lock around it, another
        // program writing there, or an older game, does not.
        const bool saved = save_file("user.dat", record.data(), static_cast<int>(record.size()), true);
        const char end = saved ? 'S' : 'F';
        if (write(saver_out, &end, 1) != 1) _exit(3);
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    s.to = down[1];
    s.from = up[0];
    return s;
}

// What the saver reports next: a step it stopped before ('0' + SaveStep), or its end.
char next_report(Saver &s)
{
    char c = 0;
    if (read(s.from, &c, 1) != 1) return 0;
    if (c == 'S' || c == 'F') {
        s.finished = true;
        s.saved = c == 'S';
    }
    return c;
}

void end_saver(Saver &s, bool kill_it)
{
    if (kill_it) kill(s.pid, SIGKILL);
    int status = 0;
    waitpid(s.pid, &status, 0);
    close(s.to);
    close(s.from);
}

// Every order of a steps of one and b of the other, as strings of 'A' and 'B'.
void orders(int a, int b, std::string so_far, std::vector<std::string> &out)
{
    if (a == 0 && b == 0) out.push_back(so_far);
    if (a > 0) orders(a - 1, b, so_far + 'A', out);
    if (b > 0) orders(a, b - 1, so_far + 'B', out);
}

}  // namespace

POSIX_TEST_F(HighScoreFilePosix, TwoGamesSavingAtOnceLeaveOneWholeRecordInEveryOrder, "fork")
{
    // Each saver does its four steps (create, write, sync, rename), or is killed
    // after its k-th. Before, a second save took over the first one's temporary
    // file: killed then, it left user.dat empty, and the first counted as saved.
    const Bytes first = {'A', 'A', 'A', 0, 0, 0, 1};
    const Bytes second = {'B', 'B', 'B', 0, 0, 0, 2};
    struct Plan {
        int steps_a, steps_b;
        bool kill_a, kill_b;
    };
    std::vector<Plan> plans = {{4, 4, false, false}};
    for (int k = 1; k <= 4; k++) {
        plans.push_back({k, 4, true, false});
        plans.push_back({4, k, false, true});
    }
    alarm(120);  // a saver that never reports must not hang the run
    for (const Plan &plan : plans) {
        std::vector<std::string> all;
        orders(plan.steps_a, plan.steps_b, "", all);
        for (const std::string &order : all) {
            const std::string name = order + (plan.kill_a ? " A killed" : "") + (plan.kill_b ? " B killed" : "");
            SCOPED_TRACE(name);
            ASSERT_EQ(std::system("rm -rf ./*"), 0);
            put_file("user.dat", old_record);
            Saver savers[2] = {start_saver(first), start_saver(second)};
            for (Saver &s : savers) {
                ASSERT_GT(s.pid, 0);
                ASSERT_EQ(next_report(s), '0' + static_cast<int>(SaveStep::create));
            }
            const bool kills[2] = {plan.kill_a, plan.kill_b};
            const int plan_steps[2] = {plan.steps_a, plan.steps_b};
            Bytes expected = old_record;
            for (char who : order) {
                Saver &s = savers[who - 'A'];
                ASSERT_EQ(write(s.to, "g", 1), 1);
                const char next = next_report(s);
                s.steps_done++;
                if (s.steps_done == 4) {
                    // Renamed: the file in place is the one this saver wrote itself.
                    ASSERT_EQ(next, '0' + static_cast<int>(SaveStep::done));
                    EXPECT_EQ(file_bytes("user.dat"), s.record) << "just after " << who << "'s rename";
                    expected = s.record;
                } else {
                    ASSERT_EQ(next, '0' + s.steps_done) << who << " reached no step " << s.steps_done;
                }
                if (s.steps_done == plan_steps[who - 'A'] && kills[who - 'A']) end_saver(s, true);
            }
            for (int i = 0; i < 2; i++) {
                if (kills[i]) continue;
                ASSERT_EQ(write(savers[i].to, "g", 1), 1);
                next_report(savers[i]);
                EXPECT_TRUE(savers[i].finished);
                EXPECT_TRUE(savers[i].saved) << "saver " << static_cast<char>('A' + i) << " renamed its own file";
                end_saver(savers[i], false);
            }
            EXPECT_EQ(file_bytes("user.dat"), expected);

            // A later save goes through, and takes away what a killed one left
            // with bytes in it; only a file killed before its first byte stays.
            set_entry("NEW", 5);
            write_high_score();
            EXPECT_EQ(file_bytes("user.dat"), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
            std::vector<std::string> left = entries();
            const int empty_left = (plan.kill_a && plan.steps_a == 1) + (plan.kill_b && plan.steps_b == 1);
            EXPECT_EQ(left.size(), 1u + static_cast<size_t>(empty_left));
            for (const std::string &f : left)
                if (f != "user.dat") EXPECT_EQ(file_bytes(f.c_str()), Bytes{}) << f;
        }
    }
    alarm(0);
}

POSIX_TEST_F(HighScoreFilePosix, AReplacedRecordKeepsItsPermissions, "permission modes (chmod)")
{
    put_file("user.dat", old_record);
    ASSERT_EQ(chmod("user.dat", 0600), 0);
    set_entry("NEW", 5);
    write_high_score();
    struct stat st;
    ASSERT_EQ(stat("user.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

POSIX_TEST_F(HighScoreFilePosix, OldRecordSurvivesAFailedWrite, "a file size limit (setrlimit, SIGXFSZ)")
{
    // Root ignores permissions but not the file size limit: every write to a
    // regular file now fails, as on a full disk.
    for (bool had_record : {true, false}) {
        SCOPED_TRACE(had_record ? "with an old record" : "without one");
        std::remove("user.dat");
        if (had_record) put_file("user.dat", old_record);

        struct rlimit old_limit;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        struct rlimit none = old_limit;
        none.rlim_cur = 0;
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
        set_entry("NEW", 5);
        write_high_score();
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_handler);

        EXPECT_EQ(file_bytes("user.dat"), had_record ? old_record : Bytes{});
        EXPECT_EQ(exists("user.dat"), had_record);
        EXPECT_FALSE(exists("user.dat.tmp"));
    }
}

// Everything at the record's name that is not a regular file, or does not lead to one.
struct Odd {
    const char *what;
    void (*make)();
    mode_t type;  // what lstat must still find there afterwards
};

void bind_socket(const char *name)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    close(fd);  // the socket file stays
}

const std::vector<Odd> odd_records = {
    {"a FIFO", [] { ASSERT_EQ(mkfifo("user.dat", 0644), 0); }, S_IFIFO},
    {"a socket", [] { bind_socket("user.dat"); }, S_IFSOCK},
    {"a link to a device", [] { ASSERT_EQ(symlink("/dev/null", "user.dat"), 0); }, S_IFLNK},
    {"a link to a directory", [] { ASSERT_EQ(symlink("/tmp", "user.dat"), 0); }, S_IFLNK},
    {"a dangling link", [] { ASSERT_EQ(symlink("nowhere/record", "user.dat"), 0); }, S_IFLNK},
    {"a dangling link in this directory", [] { ASSERT_EQ(symlink("gone.dat", "user.dat"), 0); }, S_IFLNK},
    {"a link loop", [] { ASSERT_EQ(symlink("user.dat", "user.dat"), 0); }, S_IFLNK},
    {"a link cycle of two", [] {
         ASSERT_EQ(symlink("other.dat", "user.dat"), 0);
         ASSERT_EQ(symlink("user.dat", "other.dat"), 0);
     }, S_IFLNK},
};

POSIX_TEST_F(HighScoreFilePosix, OnlyARegularFileIsARecord, "FIFOs, sockets and symbolic links")
{
    // A FIFO used to block the game in open before its first frame.
    alarm(10);
    for (const Odd &c : odd_records) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        c.make();
        const std::vector<std::string> before = entries();
        high_score = 4321;
        std::memcpy(high_init, "OLD", 4);
        EXPECT_EQ(read_high_score(), 0);
        EXPECT_EQ(high_score, 4321);  // a directory read as -16843009 by "???"
        EXPECT_STREQ(high_init, "OLD");

        set_entry("NEW", 5);
        write_high_score();
        struct stat st;
        ASSERT_EQ(lstat("user.dat", &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);  // never replaced...
        EXPECT_EQ(entries(), before);             // ...nor written through: no file made anywhere here
        EXPECT_FALSE(exists("nowhere"));
    }
    alarm(0);
}

POSIX_TEST_F(HighScoreFilePosix, ACharacterDeviceIsNoRecord, "device nodes (mknod)")
{
    if (geteuid() != 0) GTEST_SKIP() << "making a device node takes root";
    ASSERT_EQ(mknod("user.dat", S_IFCHR | 0666, makedev(1, 5)), 0);  // /dev/zero's numbers
    high_score = 4321;
    EXPECT_EQ(read_high_score(), 0);
    EXPECT_EQ(high_score, 4321);
    set_entry("NEW", 5);
    write_high_score();
    struct stat st;
    ASSERT_EQ(lstat("user.dat", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(entries(), std::vector<std::string>{"user.dat"});
}

POSIX_TEST_F(HighScoreFilePosix, ARecordThroughALinkIsUpdatedAtItsTargetAndTheLinkStays, "symbolic links")
{
    struct Case {
        const char *what;
        const char *link;     // what user.dat points at
        const char *target;   // the file finally updated, from here
    };
    ASSERT_EQ(mkdir("saves", 0755), 0);
    ASSERT_EQ(mkdir("saves/deep", 0755), 0);
    const std::string here = dir_;
    const std::vector<Case> cases = {
        {"relative", "saves/record.dat", "saves/record.dat"},
        {"absolute", nullptr, "saves/record.dat"},
        {"a link to a link, each relative to its own directory", "saves/hop", "saves/deep/record.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("user.dat");
        std::remove("saves/hop");
        put_file(c.target, old_record);
        const std::string absolute = here + "/" + c.target;
        ASSERT_EQ(symlink(c.link ? c.link : absolute.c_str(), "user.dat"), 0);
        if (c.link && std::strcmp(c.link, "saves/hop") == 0) ASSERT_EQ(symlink("deep/record.dat", "saves/hop"), 0);
        const ino_t old_inode = inode(c.target);

        set_entry("NEW", 5);
        write_high_score();
        EXPECT_EQ(file_bytes(c.target), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
        EXPECT_NE(inode(c.target), old_inode);  // replaced whole, not rewritten in place
        struct stat st;
        ASSERT_EQ(lstat("user.dat", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(read_high_score(), 1);
        EXPECT_STREQ(high_init, "NEW");
        std::remove(c.target);
    }
    // Nothing temporary left beside the link or beside any target.
    EXPECT_EQ(entries(), (std::vector<std::string>{"saves", "user.dat"}));
    EXPECT_EQ(entries("saves"), (std::vector<std::string>{"deep", "hop"}));
    EXPECT_EQ(entries("saves/deep"), std::vector<std::string>{});
}

POSIX_TEST_F(HighScoreFilePosix, ThroughALinkOnlyARecordSizedFileIsWrittenAndTheRestIsSaid, "symbolic links")
{
    // A player's 3 MB photo behind user.dat -> photo.jpg became 7 bytes after a round.
    struct Case {
        const char *what;
        void (*make)();
        const char *why;  // nullptr: the file at the end is replaced
    };
    const std::vector<Case> cases = {
        {"a record", [] { put_file("saves.dat", old_record); }, nullptr},
        {"an empty file", [] { put_file("saves.dat", {}); }, nullptr},
        {"a file of 8 bytes", [] { put_file("saves.dat", Bytes(8, 'x')); },
         "a link to a file of 8 bytes, too large to be a record"},
        {"a photo", [] { put_file("saves.dat", Bytes(3 << 20, 0xD8)); },
         "a link to a file of 3145728 bytes, too large to be a record"},
        {"a directory", [] { ASSERT_EQ(mkdir("saves.dat", 0755), 0); }, "a link to something other than a file"},
        {"nothing", [] {}, "a link that leads to no file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        c.make();
        ASSERT_EQ(symlink("saves.dat", "user.dat"), 0);
        const Bytes before = file_bytes("saves.dat");
        set_entry("NEW", 5);
        ::testing::internal::CaptureStderr();
        write_high_score();
        const std::string said = ::testing::internal::GetCapturedStderr();
        struct stat st;
        ASSERT_EQ(lstat("user.dat", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        if (c.why == nullptr) {
            EXPECT_EQ(file_bytes("saves.dat"), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(file_bytes("saves.dat"), before);
            EXPECT_EQ(said, std::string("vextorm: user.dat: ") + c.why + "; the score was not stored\n");
        }
        // What the title then shows is what the file reads as, as before.
        if (std::string(c.what) == "a photo") {
            ASSERT_EQ(read_high_score(), 1);
            EXPECT_EQ(high_score, static_cast<int>(0xD8D8D8D8u));
        }
    }
}

namespace {

// A big-endian record of these initials and score, as user.dat holds it.
Bytes record_of(const char *initials, int value)
{
    const unsigned int bits = static_cast<unsigned int>(value);
    return {static_cast<unsigned char>(initials[0]), static_cast<unsigned char>(initials[1]),
            static_cast<unsigned char>(initials[2]), static_cast<unsigned char>(bits >> 24),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits)};
}

int store_reports = -1;

// Another game storing its record, stopped for 300 ms just before its rename with
// the record's lock held; tells the test when it gets there.
pid_t slow_store(const char *initials, int value)
{
    int up[2];
    if (pipe(up) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        store_reports = up[1];
        save_step_hook = [](SaveStep next) {
            if (next != SaveStep::rename) return;
            if (write(store_reports, "r", 1) != 1) _exit(3);
            usleep(300 * 1000);
        };
        std::memcpy(hi_score.initials, initials, 3);
        score = value;
        write_high_score();
        _exit(0);
    }
    close(up[1]);
    char at = 0;
    const bool reached = read(up[0], &at, 1) == 1;
    close(up[0]);
    return reached ? pid : -1;
}

}  // namespace

POSIX_TEST_F(HighScoreFilePosix, TwoGamesOnOneRecordNeverLetALowerScoreOverAHigherOne, "fork and flock")
{
    // Game A read the record at its title; game B then stored 133,348; A's 24,553
    // used to be written over it.
    put_file("user.dat", old_record);
    ASSERT_EQ(read_high_score(), 1);
    set_entry("BBB", 133348);
    write_high_score();
    set_entry("AAA", 24553);
    ::testing::internal::CaptureStderr();
    write_high_score();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(file_bytes("user.dat"), record_of("BBB", 133348));
    EXPECT_EQ(said, "vextorm: user.dat: another game stored a higher score meanwhile; the score was not stored\n");

    // B stores a lower score than A, slowly: A waits for B's lock, reads the record
    // again, and its higher score lands after B's, never under it.
    put_file("user.dat", old_record);
    const pid_t other = slow_store("LOW", 24553);
    ASSERT_GT(other, 0);
    set_entry("TOP", 133348);
    const auto start = std::chrono::steady_clock::now();
    write_high_score();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(waited, 0.2);
    EXPECT_EQ(file_bytes("user.dat"), record_of("TOP", 133348));
}

POSIX_TEST_F(HighScoreFilePosix, AGameStoppedWithTheRecordsLockHeldCostsTwoSecondsAndOneLine, "fork and flock")
{
    put_file("user.dat", old_record);
    int up[2];
    ASSERT_EQ(pipe(up), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int dir = open(".", O_RDONLY | O_DIRECTORY);
        if (dir < 0 || flock(dir, LOCK_EX) != 0 || write(up[1], "h", 1) != 1) _exit(3);
        pause();
        _exit(0);
    }
    char at = 0;
    ASSERT_EQ(read(up[0], &at, 1), 1);
    set_entry("NEW", 5);
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    write_high_score();
    const double gave_up = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string said = ::testing::internal::GetCapturedStderr();
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(up[0]);
    close(up[1]);
    EXPECT_GE(gave_up, lock_wait_ms / 1000.0);
    EXPECT_LT(gave_up, lock_wait_ms / 1000.0 + 2);
    EXPECT_EQ(file_bytes("user.dat"), old_record);
    EXPECT_EQ(said, "vextorm: user.dat: another game has held its directory for 2 s; the score was not stored\n");
}

POSIX_TEST_F(HighScoreFilePosix, ARecordAFullDiskRefusesSaysSoInOneLine, "a file size limit (setrlimit, SIGXFSZ)")
{
    // Root ignores permissions but not the file size limit, which refuses every
    // byte as a full disk does: the rename's file and, where the directory takes
    // no new file, the overwrite in place (tests/unprivileged).
    for (bool had_record : {true, false}) {
        SCOPED_TRACE(had_record ? "with an old record" : "without one");
        std::remove("user.dat");
        if (had_record) put_file("user.dat", old_record);
        // In a child, its stderr a pipe, which no file size limit holds back.
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        const pid_t game = fork();
        if (game == 0) {
            dup2(err[1], 2);
            struct rlimit none;
            getrlimit(RLIMIT_FSIZE, &none);
            none.rlim_cur = 0;
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(3);
            set_entry("NEW", 5);
            write_high_score();
            _exit(0);
        }
        close(err[1]);
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
        close(err[0]);
        int status = 0;
        waitpid(game, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(file_bytes("user.dat"), had_record ? old_record : Bytes{});
        EXPECT_EQ(said, std::string("vextorm: user.dat: ") + std::strerror(EFBIG) + "; the score was not stored\n");
    }
}
