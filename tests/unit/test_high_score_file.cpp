// user.dat: seven bytes, three initials and a big-endian score; a save that
// never loses the old record; a reader that takes any file.
#include "record_dir.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

class HighScoreFileTest : public RecordDirTest {
protected:
    void set_entry(const char *initials, int value)
    {
        std::memcpy(hi_score.initials, initials, 3);
        score = value;
    }
};

const Bytes old_record = {'O', 'L', 'D', 0x00, 0x01, 0x86, 0xA0};  // OLD, 100000

// The three bytes' record of -2^24 - 2^16 - 2^8 - 1: every missing byte is -1.
constexpr int four_missing = -16843009;

}  // namespace

TEST_F(HighScoreFileTest, WritesInitialsThenTheScoreBigEndian)
{
    set_entry("ABC", 1234);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{0x41, 0x42, 0x43, 0x00, 0x00, 0x04, 0xD2}));
    EXPECT_FALSE(exists("user.dat.tmp"));
}

TEST_F(HighScoreFileTest, SkippedPlacesAreZeroBytes)
{
    set_entry("\0\0Z", 99999999);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{0x00, 0x00, 0x5A, 0x05, 0xF5, 0xE0, 0xFF}));
}

TEST_F(HighScoreFileTest, ReplacesALongerOldFileWhole)
{
    put_file("user.dat", Bytes(100, 0x33));
    set_entry("XYZ", 0);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'X', 'Y', 'Z', 0, 0, 0, 0}));
}

TEST_F(HighScoreFileTest, OldRecordSurvivesATempFileThatCannotBeCreated)
{
    put_file("user.dat", old_record);
    ASSERT_EQ(mkdir("user.dat.tmp", 0755), 0);
    set_entry("NEW", 5);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), old_record);
    struct stat st;
    ASSERT_EQ(stat("user.dat.tmp", &st), 0);   // someone else's; left alone
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(HighScoreFileTest, OldRecordSurvivesAFailedWrite)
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

TEST_F(HighScoreFileTest, ReadsWhatItWroteBack)
{
    for (int value : {0, 1234, 99999999}) {
        set_entry("Q7R", value);
        write_high_score();
        high_score = -5;
        ASSERT_EQ(read_high_score(), 1);
        EXPECT_EQ(high_score, value);
        EXPECT_STREQ(high_init, "Q7R");
    }
}

TEST_F(HighScoreFileTest, MissingFileKeepsTheRecordInForce)
{
    EXPECT_EQ(read_high_score(), 0);
    EXPECT_EQ(high_score, 666);
    EXPECT_STREQ(high_init, "VYX");
}

TEST_F(HighScoreFileTest, AnyFileReadsTheStatedRecord)
{
    struct Case {
        const char *what;
        Bytes file;
        Bytes initials;
        int score;
    };
    Bytes long_file = {'L', 'N', 'G', 0x12, 0x34, 0x56, 0x78};
    long_file.resize(100, 0xEE);
    const std::vector<Case> cases = {
        {"empty", {}, {0xFF, 0xFF, 0xFF}, four_missing},
        {"initials only", {'A', 'B', 'C'}, {'A', 'B', 'C'}, four_missing},
        // One score byte: 1 << 24, then -1 in each of the three lower places.
        {"four bytes", {'A', 'B', 'C', 0x01}, {'A', 'B', 'C'}, 16777216 - 65536 - 256 - 1},
        {"six bytes", {'A', 'B', 'C', 0x00, 0x00, 0x04}, {'A', 'B', 'C'}, 1024 - 1},
        {"seven bytes", {'A', 'B', 'C', 0x00, 0x00, 0x04, 0xD2}, {'A', 'B', 'C'}, 1234},
        {"a hundred bytes", long_file, {'L', 'N', 'G'}, 0x12345678},
        {"all ones", Bytes(7, 0xFF), {0xFF, 0xFF, 0xFF}, -1},
        {"top bit only", {0, 0, 0, 0x80, 0, 0, 0}, {0, 0, 0}, INT_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put_file("user.dat", c.file);
        high_score = 666;
        std::memcpy(high_init, "VYX", 4);
        ASSERT_EQ(read_high_score(), 1);
        EXPECT_EQ(Bytes(high_init, high_init + 3), c.initials);
        EXPECT_EQ(high_init[3], 0);
        EXPECT_EQ(high_score, c.score);
    }
}

TEST_F(HighScoreFileTest, NoFileMeansNothingWrittenOrRead)
{
    write_32bit_int(nullptr, 1234);
    EXPECT_EQ(read_32bit_value(nullptr), 0);
}

TEST_F(HighScoreFileTest, NegativeValuesRoundTripThroughFourBytes)
{
    FILE *f = std::fopen("value.bin", "w+b");
    ASSERT_NE(f, nullptr);
    write_32bit_int(f, -2);
    write_32bit_int(f, INT_MIN);
    std::rewind(f);
    EXPECT_EQ(read_32bit_value(f), -2);
    EXPECT_EQ(read_32bit_value(f), INT_MIN);
    std::fclose(f);
    EXPECT_EQ(file_bytes("value.bin"), (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0, 0, 0}));
}
