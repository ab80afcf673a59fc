// The save helper on what only POSIX file systems hold: links, FIFOs and
// permission modes at the file saved.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/sys.h"
#include "posix_test.h"
#include "record_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

class SaveFilePosix : public RecordDirTest {};

const Bytes replay = {'V', 'X', 'R', 1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

POSIX_TEST_F(SaveFilePosix, AReplacedFileKeepsItsPermissions, "permission modes (chmod)")
{
    put_file("old.vxr", Bytes(300, 'x'));
    // 0640 is unlike the mode a new file commonly gets, so a replacement that did not copy the old
    // mode would show.
    ASSERT_EQ(chmod("old.vxr", 0640), 0);
    ASSERT_TRUE(save_file("old.vxr", replay.data(), static_cast<int>(replay.size()), true));
    struct stat st;
    ASSERT_EQ(stat("old.vxr", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

POSIX_TEST_F(SaveFilePosix, NothingButARegularFileIsReplaced, "symbolic links and FIFOs")
{
    // Opening a FIFO with nobody at the other end can block for good; the alarm ends the process
    // instead of hanging the run.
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
        // Clears the working directory, so out.vxr is free for the next case to make.
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        c.make();
        struct stat before;
        // lstat looks at the link itself; stat would follow it, and fail on the dangling one.
        ASSERT_EQ(lstat("out.vxr", &before), 0);
        EXPECT_FALSE(save_file("out.vxr", replay.data(), static_cast<int>(replay.size()), false));
        struct stat after;
        ASSERT_EQ(lstat("out.vxr", &after), 0);
        // The same inode means the entry was left in place, not swapped for a new file.
        EXPECT_EQ(after.st_ino, before.st_ino);
        // Writing through the dangling link would have created this.
        EXPECT_FALSE(exists("nowhere"));
        if (exists("elsewhere")) EXPECT_EQ(file_bytes("elsewhere"), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(exists("out.vxr.tmp"));
    }
    // Cancels the alarm, which would otherwise go off in a later test.
    alarm(0);
}
