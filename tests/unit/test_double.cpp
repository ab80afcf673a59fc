// The double itself: the frame and input model the game's tests rely on.
#include "test_support.h"

// Calls raylib's functions on the double directly and checks what they report back. Time moves
// only when EndDrawing is called, and td::reset puts the frame, the input and the random stream
// back to a known start.
TEST(RaylibDouble, PressIsSeenOnTheFirstFrameOfAHoldOnly)
{
    td::reset();
    // Down on frames 1 and 2. A reset starts at frame 0, and each EndDrawing goes one frame on.
    td::hold_key(KEY_SPACE, 1, 2);
    EXPECT_FALSE(IsKeyDown(KEY_SPACE));
    EndDrawing();
    EXPECT_TRUE(IsKeyDown(KEY_SPACE));
    EXPECT_TRUE(IsKeyPressed(KEY_SPACE));
    EndDrawing();
    EXPECT_TRUE(IsKeyDown(KEY_SPACE));
    EXPECT_FALSE(IsKeyPressed(KEY_SPACE));
    EndDrawing();
    EXPECT_FALSE(IsKeyDown(KEY_SPACE));
}

TEST(RaylibDouble, QueuedRandomsComeFirstThenASeededStream)
{
    td::reset(7);
    td::queue_random({3, 9});
    EXPECT_EQ(GetRandomValue(0, 10), 3);
    EXPECT_EQ(GetRandomValue(0, 10), 9);
    int a = GetRandomValue(-50, 50);
    // The same seed gives the same first draw, so the two queued values took nothing from the
    // stream.
    td::reset(7);
    EXPECT_EQ(GetRandomValue(-50, 50), a);
    EXPECT_GE(a, -50);
    EXPECT_LE(a, 50);
}

TEST(RaylibDouble, SoundsReportTheirSlotVolumeAndPitch)
{
    td::reset();
    load_test_sounds();
    SetSoundVolume(sfx[10], 0.05f);
    SetSoundPitch(sfx[10], 0.5f);
    PlaySound(sfx[10]);
    ASSERT_EQ(td::sounds.size(), 1u);
    EXPECT_EQ(td::sounds[0].slot, 10);
    EXPECT_FLOAT_EQ(td::sounds[0].volume, 0.05f);
    EXPECT_FLOAT_EQ(td::sounds[0].pitch, 0.5f);
}

TEST(RaylibDouble, MeasuresEveryGlyphAsWideAsTheFontSize)
{
    Font f = LoadFont("gfx/16x_bubble.png");
    Vector2 m = MeasureTextEx(f, "ABC", 32.0f, 1.0f);
    // 96 for the glyphs plus 2 for the gaps between them, 98 in all.
    EXPECT_FLOAT_EQ(m.x, 3 * 32.0f + 2 * 1.0f);
    EXPECT_FLOAT_EQ(m.y, 32.0f);
}
