// The one save helper every file the game writes goes through: the bytes
// replace a regular file whole or make a new one, and nothing else is replaced.
#include "record_dir.h"

#include <sys/stat.h>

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
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        ASSERT_TRUE(save_file("new.vxr", replay.data(), static_cast<int>(replay.size()), sync));
        EXPECT_EQ(file_bytes("new.vxr"), replay);

        put_file("old.vxr", Bytes(300, 'x'));
        ASSERT_EQ(chmod("old.vxr", 0640), 0);
        bool no_new_file = true;
        ASSERT_TRUE(save_file("old.vxr", replay.data(), static_cast<int>(replay.size()), sync, &no_new_file));
        EXPECT_FALSE(no_new_file);
        EXPECT_EQ(file_bytes("old.vxr"), replay);
        struct stat st;
        ASSERT_EQ(stat("old.vxr", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_FALSE(exists("new.vxr.tmp"));
        EXPECT_FALSE(exists("old.vxr.tmp"));
    }
}

TEST_F(SaveFileTest, NothingButARegularFileIsReplaced)
{
    alarm(10);  // a FIFO must never be opened
    struct Case {
        const char *what;
        void (*make)();
    };
    const std::vector<Case> cases = {
        {"a link to a file", [] { put_file("elsewhere", {'k', 'e', 'e', 'p'}), (void)symlink("elsewhere", "out.vxr"); }},
        {"a dangling link", [] { (void)symlink("nowhere", "out.vxr"); }},
        {"a directory", [] { mkdir("out.vxr", 0755); }},
        {"a FIFO", [] { mkfifo("out.vxr", 0644); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        c.make();
        struct stat before;
        ASSERT_EQ(lstat("out.vxr", &before), 0);
        EXPECT_FALSE(save_file("out.vxr", replay.data(), static_cast<int>(replay.size()), false));
        struct stat after;
        ASSERT_EQ(lstat("out.vxr", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(exists("nowhere"));
        if (exists("elsewhere")) EXPECT_EQ(file_bytes("elsewhere"), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(exists("out.vxr.tmp"));
    }
    alarm(0);
}

TEST_F(SaveFileTest, ADirectoryThatTakesNoNewFileIsSaidSo)
{
    // Every temporary name taken by something not ours to remove.
    put_file("out.vxr", {'o', 'l', 'd'});
    ASSERT_EQ(mkdir("out.vxr.tmp", 0755), 0);
    for (int i = 1; i < 10; i++) ASSERT_EQ(mkdir(("out.vxr.tmp" + std::to_string(i)).c_str(), 0755), 0);
    bool no_new_file = false;
    EXPECT_FALSE(save_file("out.vxr", replay.data(), static_cast<int>(replay.size()), true, &no_new_file));
    EXPECT_TRUE(no_new_file);
    EXPECT_EQ(file_bytes("out.vxr"), (Bytes{'o', 'l', 'd'}));
}
