// The player's protections on the record, as an unprivileged user sees them: a
// record made read-only is left alone, and a writable record in a directory
// that takes no new file is still saved, in place, never emptied first.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "record_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes old_record = {'O', 'L', 'D', 0x00, 0x00, 0x00, 0x03};  // OLD, 3: beaten by the new one
const Bytes new_record = {'N', 'E', 'W', 0x00, 0x00, 0x00, 0x05};  // NEW, 5

class RecordPermissions : public RecordDirTest {
protected:
    void SetUp() override
    {
        RecordDirTest::SetUp();
        ASSERT_NE(geteuid(), 0u) << "run through run_unprivileged.sh: root ignores permissions";
        std::memcpy(hi_score.initials, "NEW", 3);
        score = 5;
    }
    void TearDown() override
    {
        // Writable again, so the directory can be removed.
        chmod(".", 0755);
        chmod("ro", 0755);
        RecordDirTest::TearDown();
    }

    static struct stat status(const char *name)
    {
        struct stat st = {};
        lstat(name, &st);
        return st;
    }
};

// Writes with a file size limit, as a full disk would refuse them past that size.
void write_with_size_limit(rlim_t limit)
{
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit capped = old_limit;
    capped.rlim_cur = limit;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    write_high_score();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
}

}  // namespace

TEST_F(RecordPermissions, ARecordThePlayerMadeReadOnlyIsLeftAlone)
{
    put_file("user.dat", old_record);
    ASSERT_EQ(chmod("user.dat", 0444), 0);
    const ino_t before = status("user.dat").st_ino;
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), old_record);
    EXPECT_EQ(status("user.dat").st_ino, before);  // not replaced by a rename either
    EXPECT_EQ(status("user.dat").st_mode & 0777, 0444u);
    EXPECT_FALSE(exists("user.dat.tmp"));
}

TEST_F(RecordPermissions, AWritableRecordInADirectoryThatTakesNoNewFileIsSavedInPlace)
{
    put_file("user.dat", old_record);
    const ino_t before = status("user.dat").st_ino;
    ASSERT_EQ(chmod(".", 0555), 0);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), new_record);  // the record used to be lost here, silently
    EXPECT_EQ(status("user.dat").st_ino, before);
    ASSERT_EQ(read_high_score(), 1);
    EXPECT_STREQ(high_init, "NEW");
    EXPECT_EQ(high_score, 5);
}

TEST_F(RecordPermissions, AFailedWriteInPlaceLeavesTheOldBytesWhereTheNewDidNotLand)
{
    ASSERT_EQ(chmod(".", 0755), 0);
    struct Case {
        const char *what;
        rlim_t limit;
        Bytes left;
    };
    const std::vector<Case> cases = {
        {"nothing written", 0, old_record},
        {"three bytes written", 3, {'N', 'E', 'W', 0x00, 0x00, 0x00, 0x03}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(".", 0755), 0);
        put_file("user.dat", old_record);
        ASSERT_EQ(chmod(".", 0555), 0);
        write_with_size_limit(c.limit);
        EXPECT_EQ(file_bytes("user.dat"), c.left);  // never an empty file
    }
}

TEST_F(RecordPermissions, ALinkToARecordInADirectoryThatTakesNoNewFileIsSavedAtItsTarget)
{
    ASSERT_EQ(mkdir("ro", 0755), 0);
    put_file("ro/record.dat", old_record);
    ASSERT_EQ(chmod("ro", 0555), 0);
    ASSERT_EQ(symlink("ro/record.dat", "user.dat"), 0);
    write_high_score();
    EXPECT_EQ(file_bytes("ro/record.dat"), new_record);
    EXPECT_TRUE(S_ISLNK(status("user.dat").st_mode));
}

TEST_F(RecordPermissions, WhatCannotBeSavedAnywhereIsLostInOneLine)
{
    // A read-only directory without a record, and one holding a read-only record:
    // the player is told, where once the score went without a word.
    const std::string refused = std::string("vextorm: user.dat: ") + std::strerror(EACCES) + "; the score was not stored\n";
    ASSERT_EQ(chmod(".", 0555), 0);
    ::testing::internal::CaptureStderr();
    write_high_score();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refused);
    EXPECT_FALSE(exists("user.dat"));
    ASSERT_EQ(chmod(".", 0755), 0);
    put_file("user.dat", old_record);
    ASSERT_EQ(chmod("user.dat", 0444), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    ::testing::internal::CaptureStderr();
    write_high_score();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refused);
    EXPECT_EQ(file_bytes("user.dat"), old_record);
}

TEST_F(RecordPermissions, ARecordThatCannotBeReadLeavesTheRecordInForce)
{
    put_file("user.dat", old_record);
    ASSERT_EQ(chmod("user.dat", 0200), 0);
    high_score = 666;
    EXPECT_EQ(read_high_score(), 0);
    EXPECT_EQ(high_score, 666);
    EXPECT_STREQ(high_init, "VYX");
}
