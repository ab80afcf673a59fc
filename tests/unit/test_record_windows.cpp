// The record's file steps on Windows: the save replaces the old record even
// where Windows refuses to replace a file that is open, never leaves it half
// written, and finds its way through paths of any length and alphabet.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "lock_holder.h"
#include "platform/lock_wait.h"
#include "platform/paths_windows.h"
#include "platform/sys.h"
#include "record_dir.h"
#include "sys_relative.h"

namespace {

using Bytes = std::vector<unsigned char>;

const unsigned char new_record[7] = {'N', 'E', 'W', 0, 0, 0, 5};
const Bytes old_record = {'O', 'L', 'D', 0x00, 0x01, 0x86, 0xA0};

class RecordWindows : public RecordDirTest {
protected:
    void TearDown() override
    {
        record_path_for_tests = nullptr;
        RecordDirTest::TearDown();
    }
};

}  // namespace

TEST_F(RecordWindows, ARecordAnotherProgramHoldsOpenIsKeptWholeAndTheNextSaveLands)
{
    put_file("user.dat", old_record);
    {
        // The C library opens files without letting them be replaced meanwhile.
        std::ifstream reader("user.dat", std::ios::binary);
        ASSERT_TRUE(reader.is_open());
        EXPECT_FALSE(record_store(new_record, 7, nullptr));
        EXPECT_EQ(file_bytes("user.dat"), old_record);
        EXPECT_EQ(entries(), std::vector<std::string>{"user.dat"});  // no temporary file left
    }
    EXPECT_TRUE(record_store(new_record, 7, nullptr));
    EXPECT_EQ(file_bytes("user.dat"), Bytes(new_record, new_record + 7));
}

TEST_F(RecordWindows, AnotherSavesFileAtTheTemporaryNameIsPassedBy)
{
    // Open elsewhere, it may be a running save's: never removed, the next name taken.
    put_file("user.dat", old_record);
    put_file("user.dat.tmp", {'H', 'A', 'L', 'F'});
    std::ifstream held("user.dat.tmp", std::ios::binary);
    ASSERT_TRUE(held.is_open());
    EXPECT_TRUE(record_store(new_record, 7, nullptr));
    EXPECT_EQ(file_bytes("user.dat"), Bytes(new_record, new_record + 7));
    EXPECT_EQ(file_bytes("user.dat.tmp"), (Bytes{'H', 'A', 'L', 'F'}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"user.dat", "user.dat.tmp"}));
}

TEST_F(RecordWindows, AReadOnlyRecordIsLeftAlone)
{
    put_file("user.dat", old_record);
    std::filesystem::permissions("user.dat", std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_FALSE(record_store(new_record, 7, nullptr));
    std::filesystem::permissions("user.dat", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(file_bytes("user.dat"), old_record);
    EXPECT_EQ(entries(), std::vector<std::string>{"user.dat"});
}

TEST_F(RecordWindows, AReadOnlyFileAtTheTemporaryNameIsLeftAndTheNextNameTaken)
{
    put_file("user.dat", old_record);
    put_file("user.dat.tmp", {'K', 'E', 'E', 'P'});
    std::filesystem::permissions("user.dat.tmp", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(record_store(new_record, 7, nullptr));
    std::filesystem::permissions("user.dat.tmp", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(file_bytes("user.dat"), Bytes(new_record, new_record + 7));
    EXPECT_EQ(file_bytes("user.dat.tmp"), (Bytes{'K', 'E', 'E', 'P'}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"user.dat", "user.dat.tmp"}));
}

TEST_F(RecordWindows, PathsOfAnyAlphabetAndLengthHoldTheRecord)
{
    struct Case {
        const char *what;
        std::string dir;  // under the scratch directory, / between its parts
    };
    const std::vector<Case> cases = {
        {"accents and CJK (UTF-8)", "Jos\xC3\xA9 \xE8\xA8\x98\xE9\x8C\xB2"},
        {"past Windows' classic 260 characters", std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                                                     std::string(60, 'c')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = dir_ + "/" + c.dir;
        ASSERT_TRUE(make_directories(dir.c_str()));
        const std::string record = dir + "/user.dat";
        record_path_for_tests = record.c_str();
        for (int round = 0; round < 2; round++) {
            unsigned char bytes[7] = {'A', 'B', 'C', 0, 0, 0, static_cast<unsigned char>(round)};
            ASSERT_TRUE(record_store(bytes, 7, nullptr));
            unsigned char back[7] = {};
            ASSERT_EQ(record_load(back, 7), 7);
            EXPECT_EQ(Bytes(back, back + 7), Bytes(bytes, bytes + 7));
        }
        record_path_for_tests = nullptr;
        // The C++ library cannot walk what lies past the classic limit: one by one, deepest first.
        for (std::string at = record; at != dir_; at = at.substr(0, at.rfind('/'))) {
            static wchar_t wide[win_path_max];
            ASSERT_TRUE(wide_path(at.c_str(), wide, win_path_max));
            const std::wstring name = wide[0] == L'\\' ? wide : L"\\\\?\\" + std::wstring(wide);
            EXPECT_TRUE(std::filesystem::remove(std::filesystem::path(name))) << at;
        }
    }
}

TEST_F(RecordWindows, AReadOnlyPortableTreeSaysSoInOneLine)
{
    // The portable tree unpacked read-only: its record and its directory.
    put_file("user.dat", old_record);
    namespace fs = std::filesystem;
    for (const char *name : {"user.dat", "."}) fs::permissions(name, fs::perms::owner_write, fs::perm_options::remove);
    set_entry("NEW", 200000);
    ::testing::internal::CaptureStderr();
    write_high_score();
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const char *name : {"user.dat", "."}) fs::permissions(name, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(file_bytes("user.dat"), old_record);
    EXPECT_EQ(said, "vextorm: user.dat: read-only; the score was not stored\n");
}

TEST_F(RecordWindows, TwoGamesOnOneRecordNeverLetALowerScoreOverAHigherOne)
{
    // Another game stored 133,348 since this one read the record at its title.
    put_file("user.dat", old_record);
    set_entry("BBB", 133348);
    write_high_score();
    set_entry("AAA", 124553);
    ::testing::internal::CaptureStderr();
    write_high_score();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'B', 'B', 'B', 0x00, 0x02, 0x08, 0xE4}));
    EXPECT_EQ(said, "vextorm: user.dat: another game stored a higher score meanwhile; the score was not stored\n");

    // Another game in the middle of its save: waited for, then beaten.
    ASSERT_TRUE(hold_directory_lock(".", 300));
    set_entry("TOP", 233348);
    auto start = std::chrono::steady_clock::now();
    write_high_score();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    end_directory_lock_holder();
    EXPECT_GT(waited, 0.2);
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'T', 'O', 'P', 0x00, 0x03, 0x8F, 0x84}));

    // One that never lets go: given up on after two seconds, in one line.
    ASSERT_TRUE(hold_directory_lock(".", -1));
    set_entry("NEW", 333348);
    ::testing::internal::CaptureStderr();
    start = std::chrono::steady_clock::now();
    write_high_score();
    const double gave_up = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    said = ::testing::internal::GetCapturedStderr();
    end_directory_lock_holder();
    EXPECT_GE(gave_up, lock_wait_ms / 1000.0 - 0.05);
    EXPECT_EQ(file_bytes("user.dat"), (Bytes{'T', 'O', 'P', 0x00, 0x03, 0x8F, 0x84}));
    EXPECT_EQ(said, "vextorm: user.dat: another game has held its directory for 2 s; the score was not stored\n");
}
