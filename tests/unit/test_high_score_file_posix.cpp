// user.dat on what only POSIX file systems hold: FIFOs, sockets, devices and
// symbolic links at the record's name or its temporary name, permission modes,
// and a file size limit. The record's format and its atomic replace are tried on
// every platform in test_high_score_file.cpp.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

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

const Bytes old_record = {'O', 'L', 'D', 0x00, 0x01, 0x86, 0xA0};  // OLD, 100000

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
