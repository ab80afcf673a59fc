// The per-frame hooks the monkey and the replay drive the game through.
#include "test_support.h"

namespace {
// Steers the double through its two callbacks, one run on each EndDrawing and one asked for random
// numbers. The hook takes no arguments, so it counts its calls in this global, which nothing sets
// back.
int hook_frames_seen = 0;
void press_space_on_frame_two()
{
    hook_frames_seen++;
    // Also lets the key go on every other frame, so the hold lasts one frame.
    td::set_key(KEY_SPACE, td::frame() == 2);
}
int always_seven(int, int) { return 7; }
}  // namespace

TEST(RaylibDoubleHooks, InputSetFromTheFrameHookIsWhatTheNextFrameReads)
{
    td::reset();
    td::on_frame = press_space_on_frame_two;
    EndDrawing();  // into frame 1
    EXPECT_FALSE(IsKeyDown(KEY_SPACE));
    EndDrawing();  // into frame 2
    EXPECT_TRUE(IsKeyPressed(KEY_SPACE));
    EndDrawing();
    EXPECT_FALSE(IsKeyDown(KEY_SPACE));
    EXPECT_TRUE(IsKeyReleased(KEY_SPACE));
    EXPECT_EQ(hook_frames_seen, 3);
}

TEST(RaylibDoubleHooks, ARandomSourceOverridesTheQueueUntilReset)
{
    td::reset();
    td::queue_random({3});
    td::random_source = always_seven;
    // The queued 3 stays unused while the source answers.
    EXPECT_EQ(GetRandomValue(0, 10), 7);
    EXPECT_EQ(td::queued_randoms_left(), 1);
    td::reset();
    EXPECT_EQ(td::random_source, nullptr);
}
