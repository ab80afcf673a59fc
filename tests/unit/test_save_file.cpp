// The one save helper every file the game writes goes through: the bytes
// replace a regular file whole or make a new one, and nothing else is replaced.
// What only POSIX file systems hold is tried in test_save_file_posix.cpp.
#include "record_dir.h"

#include <filesystem>
#include <string>

#include "platform/sys.h"

namespace {

using Bytes = std::vector<unsigned char>;

class SaveFileTest : public RecordDirTest {};

const Bytes replay = {'V', 'X', 'R', 1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

TEST_F(SaveFileTest, ReplacesARegularFileOrMakesOneWithAndWithoutTheSync)
{
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synced" : "not synced");
        for (const char *name : {"new.vxr", "old.vxr"}) td::remove_tree(name);
        ASSERT_TRUE(save_file("new.vxr", replay.data(), static_cast<int>(replay.size()), sync));
        EXPECT_EQ(file_bytes("new.vxr"), replay);

        put_file("old.vxr", Bytes(300, 'x'));
        bool no_new_file = true;
        ASSERT_TRUE(save_file("old.vxr", replay.data(), static_cast<int>(replay.size()), sync, &no_new_file));
        EXPECT_FALSE(no_new_file);
        EXPECT_EQ(file_bytes("old.vxr"), replay);
        EXPECT_EQ(entries(), (std::vector<std::string>{"new.vxr", "old.vxr"}));
    }
}

TEST_F(SaveFileTest, ADirectoryIsNeverReplaced)
{
    ASSERT_TRUE(std::filesystem::create_directory("out.vxr"));
    EXPECT_FALSE(save_file("out.vxr", replay.data(), static_cast<int>(replay.size()), false));
    EXPECT_TRUE(std::filesystem::is_directory("out.vxr"));
    EXPECT_EQ(entries(), std::vector<std::string>{"out.vxr"});
}

TEST_F(SaveFileTest, ADirectoryThatTakesNoNewFileIsSaidSo)
{
    // Every temporary name taken by something not ours to remove.
    put_file("out.vxr", {'o', 'l', 'd'});
    ASSERT_TRUE(std::filesystem::create_directory("out.vxr.tmp"));
    for (int i = 1; i < 10; i++) ASSERT_TRUE(std::filesystem::create_directory("out.vxr.tmp" + std::to_string(i)));
    bool no_new_file = false;
    EXPECT_FALSE(save_file("out.vxr", replay.data(), static_cast<int>(replay.size()), true, &no_new_file));
    EXPECT_TRUE(no_new_file);
    EXPECT_EQ(file_bytes("out.vxr"), (Bytes{'o', 'l', 'd'}));
}
