// The news ticker: posting, display time, fade and the seamless scroll.
#include "test_support.h"

namespace {

const Color YELLOW_ANNOUNCE = {255, 255, 0, 255};

// Collects the text draws recorded since the last td::clear_records, in drawing order. It clears
// nothing itself, so a caller wanting one frame must clear before drawing it.
std::vector<td::DrawCall> texts_of_frame()
{
    std::vector<td::DrawCall> out;
    for (const td::DrawCall &d : td::draws)
        if (d.kind == td::D_TEXT_EX) out.push_back(d);
    return out;
}

}  // namespace

TEST_F(GameTest, AMessageIsShownForItsTicksOpaqueThenFadingOverTheLast254)
{
    game_mode = 2;
    set_bulletin(10, YELLOW_ANNOUNCE, 600);
    int opaque = 0, faded = 0, blank = 0;
    // draw_bulletin uses up one tick per call. Ticks 600 down to 255 make 346 opaque frames, 254
    // down to 1 make 254 faded ones, and the 10 frames left over find no message.
    for (int frame = 0; frame < 610; frame++) {
        td::clear_records();
        draw_bulletin();
        auto texts = texts_of_frame();
        ASSERT_EQ(td::draws_of(td::D_RECT_GRADIENT_V).size(), 1u) << "the bar is drawn every frame";
        if (texts.empty()) {
            blank++;
            continue;
        }
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].color.a, texts[1].color.a);
        if (texts[0].color.a == 255 && td::draws_of(td::D_BEGIN_BLEND).empty()) {
            opaque++;
        } else {
            faded++;
            EXPECT_EQ(td::draws_of(td::D_BEGIN_BLEND).size(), 1u);
            EXPECT_EQ(td::draws_of(td::D_END_BLEND).size(), 1u);
        }
    }
    EXPECT_EQ(opaque, 346);
    EXPECT_EQ(faded, 254);
    EXPECT_EQ(blank, 10);
}

TEST_F(GameTest, TheFadeBeginsAt254WithAlphaOf254Over255)
{
    game_mode = 2;
    set_bulletin(15, YELLOW_ANNOUNCE, 255);
    draw_bulletin();
    EXPECT_EQ(texts_of_frame()[0].color.a, 255);
    // Without this, entry 0 would still be the opaque text of the first frame.
    td::clear_records();
    draw_bulletin();
    // 254/255 in double, to float, then Fade's 255 * alpha truncated.
    EXPECT_EQ(texts_of_frame()[0].color.a, static_cast<unsigned char>(255.0f * static_cast<float>(254 / 255.0)));
    // Entry 0 is the bar, so blending opens after it and before the text.
    EXPECT_EQ(td::draws[1].kind, td::D_BEGIN_BLEND);
    EXPECT_EQ(td::draws[1].blend, BLEND_ALPHA);
}

TEST_F(GameTest, TheTwoCopiesFollowEachOtherAndTheScrollWrapsByTheTextWidth)
{
    game_mode = 2;
    set_bulletin(10, YELLOW_ANNOUNCE, 600000);
    // 61 glyphs of 32 plus 60 gaps of 1: a width of 2012, a multiple of the step.
    const int width = 61 * 32 + 60;
    // Each check moves the scroll by 4, and 503 * 4 = 2012 lands exactly on the width. The next
    // step gives 2016, which is past it and becomes 2016 - 2012 = 4.
    for (int k = 1; k <= 503; k++) check_bulletin();
    EXPECT_EQ(bulletin.scroll, width);  // equal to the width: not reduced
    check_bulletin();
    EXPECT_EQ(bulletin.scroll, 4);

    td::clear_records();
    draw_bulletin();
    auto texts = texts_of_frame();
    ASSERT_EQ(texts.size(), 2u);
    // The first copy starts at minus the scroll and the second one text width later, at 2008, so
    // the second stands where the first will be after the wrap.
    EXPECT_FLOAT_EQ(texts[0].pos.x, -4.0f);
    EXPECT_FLOAT_EQ(texts[1].pos.x, -4.0f + width);
    EXPECT_FLOAT_EQ(texts[0].pos.y, 912.0f);
    EXPECT_FLOAT_EQ(texts[0].size, 32.0f);
    EXPECT_EQ(texts[0].text, bulletins[10]);
}

TEST_F(GameTest, TheTitleTakesOnlyTheTopScoreLineAndAPostRestartsTheScroll)
{
    ASSERT_EQ(game_mode, 0);
    // In mode 0 the post of message 11 for 600 ticks is replaced by message 5 with 600000 ticks.
    set_bulletin(11, YELLOW_ANNOUNCE, 600);
    EXPECT_EQ(bulletin.message, 5);
    EXPECT_EQ(bulletin.ticks, 600000);

    game_mode = 1;
    // Ten steps bring the scroll to 40, so the 0 checked below must come from the new post.
    for (int i = 0; i < 10; i++) check_bulletin();
    set_bulletin(16, Color{242, 103, 119, 255}, 600);
    EXPECT_EQ(bulletin.message, 16);
    EXPECT_EQ(bulletin.scroll, 0);
    EXPECT_EQ(bulletin.ticks, 600);
    EXPECT_EQ(bulletin.color.r, 242);
}

TEST_F(GameTest, AnIdleTickerDrawsTheBarOnlyAndDoesNotScroll)
{
    // With no ticks left the scroll must stand still, and the bar, rows 900 to 960, is the one
    // draw recorded.
    bulletin.ticks = 0;
    check_bulletin();
    EXPECT_EQ(bulletin.scroll, 0);
    draw_bulletin();
    ASSERT_EQ(td::draws.size(), 1u);
    const td::DrawCall &bar = td::draws[0];
    EXPECT_EQ(bar.kind, td::D_RECT_GRADIENT_V);
    EXPECT_FLOAT_EQ(bar.dst.y, 900.0f);
    EXPECT_FLOAT_EQ(bar.dst.height, 60.0f);
    EXPECT_EQ(bar.color.a, 63);
    EXPECT_EQ(bar.color2.a, 255);
}
