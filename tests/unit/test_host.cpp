// The game cycle and the frame driver: waits, fades, slow time, start-up and exit.
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_assets.h"
#include "test_support.h"

namespace {

// Runs one wait of the title screen and says how many frames it took.
int frames_of_title_wait()
{
    int before = td::frame();
    title_wait();
    return td::frame() - before;
}

// A scratch working directory for user.dat, left again when the test ends.
class InTempDir {
public:
    InTempDir() : dir_(td::make_scratch_dir("vextorm-host")), old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir_);
    }
    ~InTempDir()
    {
        std::filesystem::current_path(old_);
        td::remove_tree(dir_);
    }
    void write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }

private:
    std::string dir_;
    std::filesystem::path old_;
};

}  // namespace

// Frames are counted from the start of the wait; holds name the frames during which
// the key or button is down, as the game reads it after each drawn frame.
struct WaitCase {
    const char *name;
    int key_first, key_last;        // Space held, -1 for none
    int button_first, button_last;  // left button held, -1 for none
    int frames;                     // frames the wait lasts
};

class WaitRule : public GameTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitRule, CompletesOnTheFirstFrameAfterAPressWithBothUp)
{
    const WaitCase &c = GetParam();
    if (c.key_first >= 0) td::hold_key(KEY_SPACE, c.key_first, c.key_last);
    if (c.button_first >= 0) td::hold_button(MOUSE_LEFT_BUTTON, c.button_first, c.button_last);
    EXPECT_EQ(frames_of_title_wait(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitRule,
    ::testing::Values(
        // Holding Space does not leave the screen; releasing it does.
        WaitCase{"space_press_and_release", 3, 40, -1, -1, 41},
        // A click leaves when the button comes up, not when it goes down.
        WaitCase{"click", -1, -1, 3, 4, 5},
        // Space already held when the wait begins counts as a press at once.
        WaitCase{"space_held_before", 0, 4, -1, -1, 5},
        // Space released while the button is still down waits for the button too.
        WaitCase{"space_then_button", 2, 3, 3, 6, 7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GameTest, ButtonHeldBeforeTheWaitNeedsAFreshClick)
{
    td::hold_button(MOUSE_LEFT_BUTTON, 0, 4);
    td::hold_button(MOUSE_LEFT_BUTTON, 8, 9);
    EXPECT_EQ(frames_of_title_wait(), 10);
}

TEST_F(GameTest, TitleFadeLastsFortyOneFramesAndTutorialFadeTwentyFive)
{
    int start = td::frame();
    title_fade();
    EXPECT_EQ(td::frame() - start, 41);
    EXPECT_LE(anims[0], 0.0f);
    EXPECT_EQ(bulletin.ticks, 256 - 41);  // the top-score line counts down as it is drawn

    // The tutorial: a click on frame 1, up on frame 2, then its fade.
    td::hold_button(MOUSE_LEFT_BUTTON, td::frame() + 1, td::frame() + 1);
    start = td::frame();
    tutorial_phase();
    EXPECT_EQ(td::frame() - start, 2 + 25);
    EXPECT_EQ(game_mode, 1);
    EXPECT_EQ(tutorial_seen, 1);

    // Shown once per run: the next cycle goes straight on.
    start = td::frame();
    tutorial_phase();
    EXPECT_EQ(td::frame(), start);
}

TEST_F(GameTest, TitleDriftTurnsFromAlmostStraightDown)
{
    title_drift();
    EXPECT_NEAR(camera.target.x, 190.0f + 0.0174524f, 1e-4);
    EXPECT_NEAR(camera.target.y, 800.0f + 0.9998477f, 1e-4);
    EXPECT_FLOAT_EQ(anims[15], 1.1f);

    anims[15] = 359.95f;
    title_drift();
    EXPECT_NEAR(anims[15], 0.05f, 1e-4);  // wraps at 360
}

TEST_F(GameTest, SlowTimeRunsTheSimulationOnEveryFifthFrame)
{
    // Recharging counts simulation ticks, so b_ticks shows which frames simulated.
    game_mode = 1;
    b_charge = 0;
    b_ticks = 0;
    update_and_render();
    ASSERT_EQ(b_ticks, 1);

    // Shift is down from the next frame on.
    td::hold_key(KEY_LEFT_SHIFT, td::frame(), td::frame() + 100);
    std::string pattern;
    for (int i = 0; i < 10; i++) {
        int before = b_ticks;
        update_and_render();
        pattern += b_ticks > before ? 'S' : '.';
    }
    EXPECT_EQ(pattern, "....S....S");
    EXPECT_EQ(slow_time, 1);
}

TEST_F(GameTest, NothingButTheDrawingRunsOnceTheRoundIsOver)
{
    game_over = 1;
    b_charge = 0;
    set_bulletin(5, ORANGE, 600);
    const int ticks = bulletin.ticks;
    update_and_render();
    EXPECT_EQ(b_ticks, 0);
    EXPECT_EQ(bulletin.scroll, 0);          // the ticker stands still...
    EXPECT_EQ(bulletin.ticks, ticks - 1);   // ...while its display time runs
    EXPECT_EQ(td::frame(), 1);
}

TEST_F(GameTest, ClosingTheWindowEndsTheProcessWithStatusZero)
{
    td::close_at(0);
    EXPECT_EXIT(update_and_render(), ::testing::ExitedWithCode(0), "");
}

TEST_F(GameTest, RoundResetPutsTheRoundBackAndLeavesTheRunAlone)
{
    score = 1234;
    score_derps = 3;
    b_charge = 0;
    t_charge = 0;
    b_ticks = 17;
    game_ticks = 5;
    game_over = 2;
    game_mode = 2;
    camera.zoom = 2.0f;
    anims[0] = -0.01f;
    tutorial_seen = 1;
    init_game_variables();

    EXPECT_EQ(score, 0);
    EXPECT_EQ(game_ticks, 14400);
    EXPECT_EQ(game_over, 0);
    EXPECT_EQ(game_mode, 0);
    EXPECT_EQ(b_charge, 4);
    EXPECT_EQ(t_charge, 2);
    EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    EXPECT_FLOAT_EQ(camera.target.x, 190.0f);
    EXPECT_FLOAT_EQ(camera.target.y, 800.0f);
    EXPECT_FLOAT_EQ(anims[0], 1.0f);
    // Carried over: the run of innocent victims, the recharge count, the tutorial.
    EXPECT_EQ(score_derps, 3);
    EXPECT_EQ(b_ticks, 17);
    EXPECT_EQ(tutorial_seen, 1);
    // The title ticker shows the record in orange for 600000 frames.
    EXPECT_EQ(bulletin.message, 5);
    EXPECT_EQ(bulletin.ticks, 600000);
    EXPECT_EQ(bulletin.color.r, 255);
    EXPECT_EQ(bulletin.color.g, 161);
    EXPECT_EQ(bulletin.color.b, 0);
}

TEST_F(GameTest, TopScoreTextShowsTheStoredRecordCutAtThirtySixCharacters)
{
    InTempDir dir;

    post_top_score();  // no user.dat: the built-in line stays
    EXPECT_STREQ(bulletins[5], "TOP SCORE: 00000666 BY VYX          ");

    dir.write("user.dat", std::string("ABC\x00\x00\x04\xD2", 7));
    post_top_score();
    EXPECT_STREQ(bulletins[5], "TOP SCORE: 00001234 BY ABC          ");

    // Too long for the line: cut with the rest, never past the buffer.
    dir.write("user.dat", std::string("XYZ\x80\x00\x00\x00", 7));
    post_top_score();
    EXPECT_EQ(std::string(bulletins[5]).size(), 36u);
    EXPECT_STREQ(bulletins[5], "TOP SCORE: -2147483648 BY XYZ       ");

    // A skipped place is stored as byte 0 and shows as a blank, the rest of the line intact.
    dir.write("user.dat", std::string("\0\0Z\x00\x00\x04\xD2", 7));
    post_top_score();
    EXPECT_STREQ(bulletins[5], "TOP SCORE: 00001234 BY   Z          ");

    // A later failed read keeps the line formatted earlier.
    std::remove("user.dat");
    post_top_score();
    EXPECT_STREQ(bulletins[5], "TOP SCORE: 00001234 BY   Z          ");
}

TEST_F(GameTest, AssetsLoadAndReleaseInTheirOrder)
{
    ASSERT_TRUE(open_devices());
    td::clear_records();
    td::load_from_fake_assets(load_assets);
    const std::vector<std::string> textures = {
        "gfx/ground.png",   "gfx/arrow_4x.png",    "gfx/foodage.png",     "gfx/marks.png",
        "gfx/title.png",    "gfx/shadow.png",      "gfx/thought_bubble.png", "gfx/tutorial.png",
        "gfx/tornado.png",  "gfx/tornado_top.png", "gfx/lightning.png",   "gfx/top_icons.png",
        "gfx/game_over.png", "gfx/happy_tex.png",  "gfx/actors.png",      "gfx/16x_bubble.png"};
    std::vector<std::string> expected = textures;
    for (int i = 1; i <= 13; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "sfx/%03d.wav", i);
        expected.push_back(name);
    }
    EXPECT_EQ(td::loaded, expected);

    // Volumes and the two fixed pitches, as heard when each slot plays.
    const float volume[14] = {0, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.5f, 0.5f};
    for (int i = 1; i <= 13; i++) PlaySound(sfx[i]);
    ASSERT_EQ(td::sounds.size(), 13u);
    for (int i = 1; i <= 13; i++) {
        EXPECT_EQ(td::sounds[i - 1].slot, i);
        EXPECT_FLOAT_EQ(td::sounds[i - 1].volume, volume[i]) << "slot " << i;
        const float pitch = i == 10 ? 0.5f : i == 11 ? 0.35f : 1.0f;
        EXPECT_FLOAT_EQ(td::sounds[i - 1].pitch, pitch) << "slot " << i;
    }

    cleanup();
    const std::vector<std::string> released_textures = {
        "gfx/ground.png",   "gfx/foodage.png", "gfx/marks.png",      "gfx/title.png",
        "gfx/arrow_4x.png", "gfx/shadow.png",  "gfx/thought_bubble.png", "gfx/tornado.png",
        "gfx/tutorial.png", "gfx/game_over.png", "gfx/top_icons.png", "gfx/lightning.png",
        "gfx/happy_tex.png", "gfx/actors.png", "gfx/tornado_top.png", "gfx/16x_bubble.png"};
    std::vector<std::string> released = released_textures;
    for (int i = 1; i <= 13; i++) released.push_back(expected[textures.size() + i - 1]);
    EXPECT_EQ(td::unloaded, released);
    EXPECT_EQ(td::calls.back(), "CloseWindow");
}

TEST_F(GameTest, WithoutASoundCardTheGameLoadsNoSoundsAndPlaysSilently)
{
    td::audio_fails = true;
    for (Sound &s : sfx) s = Sound{};
    ASSERT_TRUE(open_devices());
    td::clear_records();
    td::load_from_fake_assets(load_assets);
    EXPECT_EQ(td::loaded.size(), 16u);  // the pictures and the font only
    EXPECT_EQ(sfx[1].stream.buffer, nullptr);
}

TEST_F(GameTest, WithoutADisplayStartUpFailsCleanly)
{
    td::window_fails = true;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(open_devices());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not open a window"), std::string::npos);
}
