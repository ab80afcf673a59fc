// The record's file steps on Windows: the save replaces the old record even
// where Windows refuses to replace a file that is open, never leaves it half
// written, and finds its way through paths of any length and alphabet.
#include <filesystem>
#include <fstream>
#include <string>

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
        EXPECT_FALSE(record_store(new_record, 7));
        EXPECT_EQ(file_bytes("user.dat"), old_record);
        EXPECT_EQ(entries(), std::vector<std::string>{"user.dat"});  // no temporary file left
    }
    EXPECT_TRUE(record_store(new_record, 7));
    EXPECT_EQ(file_bytes("user.dat"), Bytes(new_record, new_record + 7));
}

TEST_F(RecordWindows, AnotherSavesFileAtTheTemporaryNameIsPassedBy)
{
    // Open elsewhere, it may be a running save's: never removed, the next name taken.
    put_file("user.dat", old_record);
    put_file("user.dat.tmp", {'H', 'A', 'L', 'F'});
    std::ifstream held("user.dat.tmp", std::ios::binary);
    ASSERT_TRUE(held.is_open());
    EXPECT_TRUE(record_store(new_record, 7));
    EXPECT_EQ(file_bytes("user.dat"), Bytes(new_record, new_record + 7));
    EXPECT_EQ(file_bytes("user.dat.tmp"), (Bytes{'H', 'A', 'L', 'F'}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"user.dat", "user.dat.tmp"}));
}

TEST_F(RecordWindows, AReadOnlyRecordIsLeftAlone)
{
    put_file("user.dat", old_record);
    std::filesystem::permissions("user.dat", std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_FALSE(record_store(new_record, 7));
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
    EXPECT_TRUE(record_store(new_record, 7));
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
            ASSERT_TRUE(record_store(bytes, 7));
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
