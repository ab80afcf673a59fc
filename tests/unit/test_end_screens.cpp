// The summary's zoom, standing picture, panel and texts, and the initials screen
// with its blinking cursor place.
#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs draw_summary and draw_high_score on the raylib double and compares the recorded draw calls
// with positions, sizes, texts and colours worked out by hand. Each call counts as one frame and
// moves the screen's own counters, so a test reaches a later state by calling often enough,
// without EndDrawing. Clearing the records in between leaves only the frames under test. Colours
// are compared channel by channel, as Color is a plain C struct.
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class EndScreensTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        font1 = LoadFont("gfx/font.png");   // base size 16
        // Later positions follow from this size: at scale 2 and centred on 640,480, the corner is
        // at 640 - 386 = 254 and 480 - 256 = 224.
        td::texture_size("gfx/game_over.png", 386, 256);
        gameover = LoadTexture("gfx/game_over.png");
        happy_tex = LoadTexture("gfx/happy_tex.png");
        td::clear_records();
    }

    // Draws the summary until the picture stands; the next call is the 51st frame.
    static void zoom_through()
    {
        // Each call adds 4 to frame_ticks, so fifty bring it from 0 to 200, where the zoom is
        // over.
        for (int i = 0; i < 50; i++) draw_summary();
        td::clear_records();
    }

    // Gives the first text that matches exactly, or nullptr when it was not drawn. The pointer
    // leads into td::draws, so use it before the records are cleared or more is drawn.
    static const td::DrawCall *text(const std::string &s)
    {
        for (const td::DrawCall &d : td::draws)
            if (d.kind == td::D_TEXT_EX && d.text == s) return &d;
        return nullptr;
    }

    // The texts drawn at the initials places, one entry per place, "" when blank.
    static std::vector<std::string> places()
    {
        std::vector<std::string> out(3);
        // The places are 200 apart from x 360, so an x of 560 gives 200 / 200 = 1. Use this on the
        // initials screen only: the summary draws its score at y 350 too.
        for (const td::DrawCall &d : td::draws)
            if (d.kind == td::D_TEXT_EX && d.pos.y == 350) out[static_cast<int>(d.pos.x - 360) / 200] = d.text;
        return out;
    }
};

}  // namespace

TEST_F(EndScreensTest, FirstSummaryFrameDrawsOnlyAnEmptyPicture)
{
    draw_summary();
    ASSERT_EQ(td::draws.size(), 1u);
    const td::DrawCall &d = td::draws[0];
    EXPECT_EQ(d.kind, td::D_TEXTURE_PRO);
    EXPECT_EQ(d.texture, gameover.id);
    EXPECT_FLOAT_EQ(d.src.width, 386);
    EXPECT_FLOAT_EQ(d.src.height, 256);
    EXPECT_FLOAT_EQ(d.dst.x, 640);
    EXPECT_FLOAT_EQ(d.dst.y, 480);
    EXPECT_FLOAT_EQ(d.dst.width, 0);
    EXPECT_FLOAT_EQ(d.dst.height, 0);
    EXPECT_TRUE(same(d.color, WHITE));
    // The size comes from the count before it moves on: 0 ticks gave the zero width above, and 4
    // is for the next frame.
    EXPECT_EQ(frame_ticks, 4);
}

TEST_F(EndScreensTest, ZoomGrowsAboutTheCentreForFiftyFrames)
{
    for (int i = 0; i < 49; i++) draw_summary();
    td::clear_records();
    draw_summary();   // the fiftieth, frame_ticks 196
    ASSERT_EQ(td::draws.size(), 1u);
    const td::DrawCall &d = td::draws[0];
    // The scale is 196 / 100, so the width is 386 * 1.96 = 756.56 and the left edge is 640 -
    // 756.56 / 2 = 261.72.
    EXPECT_FLOAT_EQ(d.dst.width, 756.56f);
    EXPECT_FLOAT_EQ(d.dst.height, 501.76f);
    EXPECT_FLOAT_EQ(d.dst.x, 261.72f);
    EXPECT_FLOAT_EQ(d.dst.y, 229.12f);
    EXPECT_EQ(frame_ticks, 200);
}

TEST_F(EndScreensTest, FiftyFirstFrameStandsWithPanelAndTexts)
{
    // Every count differs, so a value printed on the wrong line fails. The score must also beat
    // the record in force, or the last line would be the other text.
    score = 1234;
    kills_good = 12;
    kills_bad = 3;
    kills_thug = 45;
    kills_hvt = 6;
    zoom_through();
    draw_summary();

    const auto pictures = td::draws_of(td::D_TEXTURE_EX);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].texture, gameover.id);
    EXPECT_FLOAT_EQ(pictures[0].pos.x, 254);
    EXPECT_FLOAT_EQ(pictures[0].pos.y, 224);
    EXPECT_FLOAT_EQ(pictures[0].scale, 2);
    EXPECT_TRUE(td::draws_of(td::D_TEXTURE_PRO).empty());

    const auto panels = td::draws_of(td::D_TEXTURE_TILED);
    ASSERT_EQ(panels.size(), 1u);
    const td::DrawCall &p = panels[0];
    EXPECT_EQ(p.texture, happy_tex.id);
    EXPECT_FLOAT_EQ(p.src.x, 0);
    EXPECT_FLOAT_EQ(p.src.y, 0);
    EXPECT_FLOAT_EQ(p.src.width, 64);
    EXPECT_FLOAT_EQ(p.src.height, 32);
    EXPECT_FLOAT_EQ(p.dst.x, 300);
    EXPECT_FLOAT_EQ(p.dst.y, 310);
    EXPECT_FLOAT_EQ(p.dst.width, 680);
    EXPECT_FLOAT_EQ(p.dst.height, 340);
    EXPECT_FLOAT_EQ(p.scale, 3);
    EXPECT_TRUE(same(p.color, Color{255, 255, 255, 204}));

    // The double measures len * size + (len - 1) spacing.
    struct Line {
        const char *text;
        float x, y, size;
        Color color;
    };
    // Each x centres the line on 1280 with halves going up: (1280 - 519) / 2 = 380.5 gives 381,
    // and (1280 - 527) / 2 = 376.5 gives 377.
    const std::vector<Line> lines = {
        {"00001234", 381, 350, 64, GOLD},            // 519 wide
        {"GOOD KILLS: 0012", 377, 460, 32, WHITE},   // 527 wide
        {"BAD  KILLS: 0003", 377, 500, 32, WHITE},
        {"THUG KILLS: 0045", 377, 540, 32, WHITE},
        {"HVT  KILLS: 0006", 377, 580, 32, WHITE},
        {"NEW HIGH SCORE! PRESS [SPACE] TO SAVE", 326, 700, 16, SKYBLUE},   // 628 wide
    };
    const auto texts = td::draws_of(td::D_TEXT_EX);
    ASSERT_EQ(texts.size(), lines.size());
    // Compared by index, so the order of drawing is fixed as well.
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i].text);
        EXPECT_EQ(texts[i].text, lines[i].text);
        EXPECT_FLOAT_EQ(texts[i].pos.x, lines[i].x);
        EXPECT_FLOAT_EQ(texts[i].pos.y, lines[i].y);
        EXPECT_FLOAT_EQ(texts[i].size, lines[i].size);
        EXPECT_FLOAT_EQ(texts[i].spacing, 1);
        EXPECT_TRUE(same(texts[i].color, lines[i].color));
    }
}

TEST_F(EndScreensTest, OnlyABeatenRecordOffersTheSave)
{
    struct Case {
        int score, record;
        const char *line;
        float x;
        Color color;
    };
    // A score equal to the record does not beat it; one point more does.
    const std::vector<Case> cases = {
        {666, 666, "PRESS [SPACE] TO CONTINUE", 428, YELLOW},   // 424 wide
        {100, 666, "PRESS [SPACE] TO CONTINUE", 428, YELLOW},
        {667, 666, "NEW HIGH SCORE! PRESS [SPACE] TO SAVE", 326, SKYBLUE},
    };
    // Once is enough for all cases, because the picture keeps standing on the frames that follow.
    zoom_through();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        // Without this, text() could find a line from an earlier case, and the count of six would
        // grow.
        td::clear_records();
        score = c.score;
        high_score = c.record;
        draw_summary();
        const td::DrawCall *d = text(c.line);
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->pos.x, c.x);
        EXPECT_FLOAT_EQ(d->pos.y, 700);
        EXPECT_TRUE(same(d->color, c.color));
        EXPECT_EQ(td::draws_of(td::D_TEXT_EX).size(), 6u);
    }
}

TEST_F(EndScreensTest, LongCountsShareTheFirstLinesX)
{
    kills_bad = 12345;
    zoom_through();
    draw_summary();
    const td::DrawCall *bad = text("BAD  KILLS: 12345");
    ASSERT_NE(bad, nullptr);
    EXPECT_FLOAT_EQ(bad->pos.x, 377);
    ASSERT_NE(text("GOOD KILLS: 0000"), nullptr);
    EXPECT_FLOAT_EQ(text("GOOD KILLS: 0000")->pos.x, 377);
}

TEST_F(EndScreensTest, PanelMovesOnEverySecondFrameAndWraps)
{
    zoom_through();
    for (int i = 0; i < 5; i++) draw_summary();
    std::vector<std::pair<float, float>> corners;
    for (const td::DrawCall &d : td::draws_of(td::D_TEXTURE_TILED)) corners.push_back({d.src.x, d.src.y});
    // The source corner goes left and down by one pixel at a time. Going left from 0 wraps to 63,
    // within the 64 pixel width of the tile.
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {63, 1}, {63, 1}, {62, 2}, {62, 2}};
    EXPECT_EQ(corners, expected);
}

TEST_F(EndScreensTest, InitialsScreenDrawsPlacesPictureAndInstruction)
{
    // Two places show "_" for different reasons: B is under the cursor, and the third place holds
    // a zero byte.
    std::memcpy(hi_score.initials, "AB\0", 3);
    hi_score.pos = 1;
    draw_high_score();

    const auto pictures = td::draws_of(td::D_TEXTURE_EX);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FLOAT_EQ(pictures[0].pos.x, 254);
    EXPECT_FLOAT_EQ(pictures[0].pos.y, 224);
    EXPECT_TRUE(td::draws_of(td::D_TEXTURE_TILED).empty());

    // A letter under the cursor shows as the cursor.
    EXPECT_EQ(places(), (std::vector<std::string>{"A", "_", "_"}));
    for (const td::DrawCall &d : td::draws_of(td::D_TEXT_EX)) {
        if (d.pos.y != 350) continue;
        EXPECT_FLOAT_EQ(d.size, 160);
        EXPECT_TRUE(same(d.color, YELLOW));
    }
    const td::DrawCall *line = text("ENTER INITIALS TO CONTINUE");
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->pos.x, 420);   // 441 wide
    EXPECT_FLOAT_EQ(line->pos.y, 700);
    EXPECT_FLOAT_EQ(line->size, 16);
    EXPECT_TRUE(same(line->color, YELLOW));
}

TEST_F(EndScreensTest, CursorPlaceBlinksTwentyOneFramesEach)
{
    std::vector<std::string> first_place;
    // One full cycle is 21 frames shown and 21 blank; the 43rd call sees the cursor come back.
    for (int i = 0; i < 43; i++) {
        td::clear_records();
        draw_high_score();
        first_place.push_back(places()[0]);
        EXPECT_EQ(places()[1], "_");
        EXPECT_EQ(places()[2], "_");
    }
    std::vector<std::string> expected(21, "_");
    // Keeps the 21 cursors and adds 21 blanks after them.
    expected.resize(42, "");
    expected.push_back("_");
    EXPECT_EQ(first_place, expected);
}

TEST_F(EndScreensTest, FinishedInitialsStandSteady)
{
    std::memcpy(hi_score.initials, "ABC", 3);
    // One past the last place, 2, so the cursor is on no letter and nothing blinks.
    hi_score.pos = 3;
    // Longer than the 42 frames of a blink cycle, so a blank phase could not be missed.
    for (int i = 0; i < 45; i++) {
        td::clear_records();
        draw_high_score();
        EXPECT_EQ(places(), (std::vector<std::string>{"A", "B", "C"})) << "frame " << i;
    }
}
