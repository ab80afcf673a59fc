// The top bar: the title banner, and in play the score, the charges and the clock.
#include "test_support.h"

#include <vector>

namespace {

// Checks the top bar by reading back the draw calls recorded while the HUD functions run. Each
// test sets the globals the bar shows, such as score, the charges and the clock, calls
// draw_title_hud or draw_top_hud, then compares the recorded calls in order. HudTest supplies the
// font and textures and starts each test with cleared records; expect_bar covers the background
// that comes first in both bars. The two same overloads compare every field exactly, with no
// tolerance.
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same(Rectangle a, Rectangle b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }

class HudTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        font1 = LoadFont("gfx/font.png");   // base size 16
        top_icons = LoadTexture("gfx/top_icons.png");
        marks = LoadTexture("gfx/marks.png");
        // Cleared last, so that index 0 of td::draws is the HUD's own first call.
        td::clear_records();
    }
};

// Both colours share one RGB value and only alpha differs, 255 at the top and 25 at the bottom, so
// the bar fades out downwards.
void expect_bar(const td::DrawCall &d)
{
    EXPECT_EQ(d.kind, td::D_RECT_GRADIENT_V);
    EXPECT_TRUE(same(d.dst, Rectangle{0, 0, 1280, 60}));
    EXPECT_TRUE(same(d.color, Color{0, 121, 241, 255}));
    EXPECT_TRUE(same(d.color2, Color{0, 121, 241, 25}));
}

}  // namespace

TEST_F(HudTest, TitleBannerIsYellowTextOnTheBar)
{
    draw_title_hud();
    // Fatal on a wrong count, because the lines below index both entries.
    ASSERT_EQ(td::draws.size(), 2u);
    expect_bar(td::draws[0]);
    const td::DrawCall &t = td::draws[1];
    EXPECT_EQ(t.kind, td::D_TEXT_EX);
    EXPECT_EQ(t.text, "A VYX COMMUNITY CHALLENGE PROJECT");
    EXPECT_FLOAT_EQ(t.pos.x, 100);
    EXPECT_FLOAT_EQ(t.pos.y, 14);
    EXPECT_FLOAT_EQ(t.size, 32);
    EXPECT_FLOAT_EQ(t.spacing, 1);
    EXPECT_TRUE(same(t.color, YELLOW));
}

TEST_F(HudTest, PlayBarDrawsEveryElementInOrder)
{
    // One charge of each kind gives exactly one mark per row below. The score is padded to eight
    // digits, and each clock field to two, so 3, 59 and 7 read 03:59:07.
    score = 1234;
    b_charge = 1;
    t_charge = 1;
    clock_min = 3;
    clock_sec = 59;
    clock_sub = 7;
    draw_top_hud();

    // One row shape serves three kinds of call; the loop below compares only the fields that its
    // kind uses, so texture 0 on a text row is never checked.
    struct Expected {
        td::DrawKind kind;
        unsigned int texture;
        Rectangle src, dst;   // dst.x, dst.y only for marks and texts
        Color tint;
        const char *text;
    };
    const Color black = BLACK, white = WHITE, yellow = YELLOW;
    // Each icon is drawn twice, first larger in black and then in white on top, which leaves a
    // dark rim. The first one spans x 947 to 984 in black and 950 to 982 in white. In the opposite
    // order the black copy would cover the white.
    const std::vector<Expected> expected = {
        {td::D_TEXT_EX, 0, {}, {1006, 14, 0, 0}, yellow, "00001234"},
        {td::D_TEXTURE_PRO, top_icons.id, {64, 0, 32, 32}, {947, 12, 37, 36}, black, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {64, 0, 32, 32}, {950, 14, 32, 32}, white, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {0, 0, 32, 32}, {4, 10, 43, 42}, black, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {0, 0, 32, 32}, {10, 14, 32, 32}, white, ""},
        {td::D_TEXTURE_REC, marks.id, {0, 0, 8, 32}, {60, 14, 0, 0}, white, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {32, 0, 32, 32}, {194, 11, 44, 40}, black, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {32, 0, 32, 32}, {200, 14, 32, 32}, white, ""},
        {td::D_TEXTURE_REC, marks.id, {8, 0, 8, 32}, {250, 14, 0, 0}, white, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {96, 0, 32, 32}, {396, 10, 40, 40}, black, ""},
        {td::D_TEXTURE_PRO, top_icons.id, {96, 0, 32, 32}, {400, 14, 32, 32}, white, ""},
        {td::D_TEXT_EX, 0, {}, {456, 14, 0, 0}, white, "03:59:07"},
    };

    // The extra call is the bar itself, checked separately as entry 0.
    ASSERT_EQ(td::draws.size(), expected.size() + 1);
    expect_bar(td::draws[0]);
    for (size_t i = 0; i < expected.size(); i++) {
        // The trace number is the index in td::draws, not in expected.
        SCOPED_TRACE(i + 1);
        const td::DrawCall &d = td::draws[i + 1];
        const Expected &e = expected[i];
        // The kind selects the branch below, so a mismatch stops the test instead of comparing
        // unrelated fields.
        ASSERT_EQ(d.kind, e.kind);
        EXPECT_TRUE(same(d.color, e.tint));
        if (d.kind == td::D_TEXTURE_PRO) {
            EXPECT_EQ(d.texture, e.texture);
            EXPECT_TRUE(same(d.src, e.src));
            EXPECT_TRUE(same(d.dst, e.dst));
            EXPECT_FLOAT_EQ(d.origin.x, 0);
            EXPECT_FLOAT_EQ(d.origin.y, 0);
            EXPECT_FLOAT_EQ(d.rotation, 0);
        } else if (d.kind == td::D_TEXTURE_REC) {
            EXPECT_EQ(d.texture, e.texture);
            EXPECT_TRUE(same(d.src, e.src));
            EXPECT_FLOAT_EQ(d.pos.x, e.dst.x);
            EXPECT_FLOAT_EQ(d.pos.y, e.dst.y);
        } else {
            EXPECT_EQ(d.text, e.text);
            EXPECT_FLOAT_EQ(d.pos.x, e.dst.x);
            EXPECT_FLOAT_EQ(d.pos.y, e.dst.y);
            EXPECT_FLOAT_EQ(d.size, 32);
        }
    }
    // A score that is not shaking must ask for no random numbers.
    EXPECT_TRUE(td::randoms.empty());
}

TEST_F(HudTest, ChargeMarksStandTenPixelsApart)
{
    // Expected x positions: lightning marks start at 60 and tornado marks at 250, each 10 further
    // right, so six charges end at 110 and four at 280.
    struct Case {
        int b, t;
        std::vector<float> b_x, t_x;
    };
    const std::vector<Case> cases = {
        {0, 0, {}, {}},
        {6, 4, {60, 70, 80, 90, 100, 110}, {250, 260, 270, 280}},
    };
    for (const Case &c : cases) {
        // Without this the second case would also count the marks of the first.
        td::clear_records();
        b_charge = c.b;
        t_charge = c.t;
        draw_top_hud();
        std::vector<float> b_x, t_x;
        // Both rows come from the same texture, so the source x tells them apart: 0 for lightning,
        // 8 for tornado.
        for (const td::DrawCall &d : td::draws_of(td::D_TEXTURE_REC)) {
            EXPECT_FLOAT_EQ(d.pos.y, 14);
            (d.src.x == 0 ? b_x : t_x).push_back(d.pos.x);
        }
        // Comparing whole vectors checks the number of marks, their order and their places at
        // once.
        EXPECT_EQ(b_x, c.b_x) << c.b << " lightning charges";
        EXPECT_EQ(t_x, c.t_x) << c.t << " tornado charges";
        // The icons stay whatever the count.
        EXPECT_EQ(td::draws_of(td::D_TEXTURE_PRO).size(), 8u);
    }
}

TEST_F(HudTest, ShakingScoreIsRedAndJitteredFreshEachFrame)
{
    score_shake = 5;
    // Two numbers per shaking frame: 2 and -1 move the score from (1006, 14) to (1008, 13), then
    // -2 and 0 move it to (1004, 14).
    td::queue_random({2, -1, -2, 0});
    draw_top_hud();
    draw_top_hud();
    score_shake = 0;
    draw_top_hud();

    // The clock is text too, so the score is picked out by its eight zeros.
    std::vector<td::DrawCall> scores;
    for (const td::DrawCall &d : td::draws_of(td::D_TEXT_EX))
        if (d.text == "00000000") scores.push_back(d);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_FLOAT_EQ(scores[0].pos.x, 1008);   // dx is drawn before dy
    EXPECT_FLOAT_EQ(scores[0].pos.y, 13);
    EXPECT_FLOAT_EQ(scores[1].pos.x, 1004);
    EXPECT_FLOAT_EQ(scores[1].pos.y, 14);
    EXPECT_TRUE(same(scores[0].color, RED));
    EXPECT_TRUE(same(scores[1].color, RED));
    EXPECT_FLOAT_EQ(scores[2].pos.x, 1006);
    EXPECT_FLOAT_EQ(scores[2].pos.y, 14);
    EXPECT_TRUE(same(scores[2].color, YELLOW));

    // Four requests for three frames: two for each shaking frame and none for the still one.
    ASSERT_EQ(td::randoms.size(), 4u);
    for (const td::RandomDraw &r : td::randoms) {
        EXPECT_EQ(r.min, -2);
        EXPECT_EQ(r.max, 2);
    }
}
