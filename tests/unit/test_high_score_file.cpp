// user.dat: seven bytes, three initials and a big-endian score; a save that
// never loses the old record; a reader that takes any file. What only POSIX file
// systems hold is tried in test_high_score_file_posix.cpp.
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "record_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;
using HighScoreFileTest = RecordDirTest;

const Bytes old_record = {'O', 'L', 'D', 0x00, 0x00, 0x00, 0x03};  // OLD, 3: any new score here beats it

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
    Bytes longer = old_record;
    longer.resize(100, 0x33);
    put_file("user.dat", longer);
    set_entry("XYZ", 7);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'X', 'Y', 'Z', 0, 0, 0, 7}));
}


TEST_F(HighScoreFileTest, ACutShortSavesLeftoverIsRemovedAndAnEmptyOneStays)
{
    // A save cut short leaves its temporary file with bytes in it: the next save
    // removes it. One still empty may be a save that has only just made it.
    struct Case {
        const char *what;
        Bytes left;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"cut short after its write", {'H', 'A', 'L', 'F'}, {"user.dat"}},
        {"empty", {}, {"user.dat", "user.dat.tmp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        td::remove_tree("user.dat.tmp");
        put_file("user.dat", old_record);
        put_file("user.dat.tmp", c.left);
        set_entry("NEW", 5);
        write_high_score();
        EXPECT_EQ(file_bytes("user.dat"), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
        EXPECT_EQ(entries(), c.after);
    }
}



TEST_F(HighScoreFileTest, EverySaveInARowLands)
{
    // On Windows the C library's rename never replaces a file: every save after the first was lost.
    const Bytes expected[] = {{'O', 'N', 'E', 0, 0, 0, 1}, {'T', 'W', 'O', 0, 0, 0, 2}, {'T', 'R', 'I', 0, 0, 0, 3}};
    const char *initials[] = {"ONE", "TWO", "TRI"};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(initials[i]);
        set_entry(initials[i], i + 1);
        write_high_score();
        EXPECT_EQ(file_bytes("user.dat"), expected[i]);
        ASSERT_EQ(read_high_score(), 1);
        EXPECT_EQ(high_score, i + 1);
        EXPECT_STREQ(high_init, initials[i]);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"user.dat"});
}

TEST_F(HighScoreFileTest, BytesATextModeWouldTranslateAreKept)
{
    // 658714 is 00 0A 0D 1A: a newline, a carriage return and Windows' end-of-file
    // mark. Read or written in text mode it came back as another score.
    set_entry("T\nX", 658714);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'T', '\n', 'X', 0x00, 0x0A, 0x0D, 0x1A}));
    high_score = 0;
    ASSERT_EQ(read_high_score(), 1);
    EXPECT_EQ(high_score, 658714);
    EXPECT_EQ(Bytes(high_init, high_init + 3), (Bytes{'T', '\n', 'X'}));
    put_file("user.dat", {'C', 'R', 0x0D, 0x0D, 0x0A, 0x1A, 0x0A});
    ASSERT_EQ(read_high_score(), 1);
    EXPECT_EQ(high_score, 0x0D0A1A0A);
}

TEST_F(HighScoreFileTest, ADirectoryAtTheTemporaryNameNeitherStopsASaveNorIsTouched)
{
    put_file("user.dat", old_record);
    ASSERT_TRUE(std::filesystem::create_directory("user.dat.tmp"));
    set_entry("NEW", 5);
    write_high_score();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'N', 'E', 'W', 0, 0, 0, 5}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"user.dat", "user.dat.tmp"}));
    EXPECT_TRUE(std::filesystem::is_directory("user.dat.tmp"));
}

TEST_F(HighScoreFileTest, ADirectoryIsNoRecord)
{
    ASSERT_TRUE(std::filesystem::create_directory("user.dat"));
    high_score = 4321;
    std::memcpy(high_init, "OLD", 4);
    EXPECT_EQ(read_high_score(), 0);
    EXPECT_EQ(high_score, 4321);  // a directory read as -16843009 by "???"
    EXPECT_STREQ(high_init, "OLD");
    set_entry("NEW", 5);
    write_high_score();
    EXPECT_TRUE(std::filesystem::is_directory("user.dat"));
    EXPECT_EQ(entries(), std::vector<std::string>{"user.dat"});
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




