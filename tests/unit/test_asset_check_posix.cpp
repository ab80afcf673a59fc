// The asset loaders on what only POSIX file systems hold.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/asset_check.h"
#include "posix_test.h"
#include "record_dir.h"

namespace {
class AssetLoadingPosix : public RecordDirTest {};
}  // namespace

POSIX_TEST_F(AssetLoadingPosix, AFifoAmongThePicturesBlocksNothingAndLoadsNothing, "FIFOs")
{
    alarm(10);  // a FIFO must not block the start
    ASSERT_EQ(mkfifo("fifo.png", 0644), 0);
    ::testing::internal::CaptureStderr();
    const Texture2D t = load_checked_texture("fifo.png");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vextorm: fifo.png: not a regular file\n");
    EXPECT_EQ(t.id, 0u);
    alarm(0);
}
