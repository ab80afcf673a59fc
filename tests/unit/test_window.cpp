// The desktop window: its size at start, the fit of the logical screen into any
// window, the scaled frame against the direct one, clicks through the same fit,
// and fullscreen on F11 and Alt+Enter.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/sys.h"
#include "powers/powers.h"
#include "test_support.h"

namespace {

struct StartCase {
    int monitor_w, monitor_h;
    int width, height;
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.monitor_w << "x" << c.monitor_h; }

class StartSize : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartSize, Is1280x960WhereItFitsWithRoomElseTheLargest4To3)
{
    const StartCase &c = GetParam();
    const WindowSize s = start_window_size(c.monitor_w, c.monitor_h);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, StartSize,
    ::testing::Values(StartCase{1920, 1080, 1280, 960}, StartCase{3840, 2160, 1280, 960},
                      // Exactly room for the window and 80 px of panels and title bar.
                      StartCase{1280, 1040, 1280, 960}, StartCase{1280, 1039, 1276, 957},
                      // The laptop screen: 768 less 80 leaves 687 rows.
                      StartCase{1366, 768, 916, 687}, StartCase{1280, 960, 1172, 879},
                      StartCase{1024, 768, 916, 687}, StartCase{768, 1366, 768, 576},
                      StartCase{400, 300, 320, 240},
                      // raylib answers 0 when it cannot see a monitor: open as before.
                      StartCase{0, 0, 1280, 960}));

struct FitCase {
    int w, h;
    float scale, x, y;
};

void PrintTo(const FitCase &c, std::ostream *os) { *os << c.w << "x" << c.h; }

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, CentresTheLargest4To3Picture)
{
    const FitCase &c = GetParam();
    const ScreenFit f = fit_screen(c.w, c.h);
    EXPECT_FLOAT_EQ(f.scale, c.scale);
    EXPECT_NEAR(f.x, c.x, 1e-3);
    EXPECT_NEAR(f.y, c.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Fit,
    ::testing::Values(FitCase{1280, 960, 1, 0, 0}, FitCase{916, 687, 916.0f / 1280, 0, 0},
                      FitCase{1000, 700, 700.0f / 960, (1000 - 1280 * (700.0f / 960)) / 2, 0},
                      FitCase{1920, 1080, 1.125f, 240, 0}, FitCase{2560, 1920, 2, 0, 0},
                      FitCase{1280, 1000, 1, 0, 20},
                      // No area at all: the mouse stays finite.
                      FitCase{0, 0, 1, 0, 0}, FitCase{0, 700, 1, 0, 0}));

// Every check starts from a window opened by the game on a roomy monitor.
class WindowTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        vid_request = VidRequest{};
        ASSERT_TRUE(vid_open());
        td::clear_records();
    }
    void TearDown() override { vid_request = VidRequest{}; }

    // The calls that change the window, leaving out the texture filter.
    static std::vector<std::string> window_calls()
    {
        std::vector<std::string> out;
        for (const std::string &c : td::calls)
            if (c.rfind("SetTextureFilter", 0) != 0) out.push_back(c);
        return out;
    }

    static int count_calls(const std::string &prefix)
    {
        return static_cast<int>(std::count_if(td::calls.begin(), td::calls.end(),
                                              [&](const std::string &c) { return c.rfind(prefix, 0) == 0; }));
    }

    // A key going down for one frame, as the window layer reads it once the frame
    // is shown; then one more frame, which brings any size asked for meanwhile.
    static void press(int key, int with = -1)
    {
        const int f = td::frame() + 1;
        td::hold_key(key, f, f);
        if (with >= 0) td::hold_key(with, f, f);
        render_frame(2);
        render_frame(2);
    }
};

TEST_F(GameTest, OpeningOnARoomyMonitorKeeps1280x960AndMakesTheRenderTextureOnce)
{
    ASSERT_TRUE(vid_open());
    const std::vector<std::string> expected = {"SetConfigFlags", "InitWindow", "ClearWindowState",
                                               "LoadRenderTexture 1280x960", "HideCursor"};
    EXPECT_EQ(td::calls, expected);
    EXPECT_TRUE(td::config_flags & FLAG_WINDOW_RESIZABLE);
    EXPECT_TRUE(td::config_flags & FLAG_WINDOW_HIDDEN) << "shown only once it has its size";
    EXPECT_EQ(GetScreenWidth(), 1280);
    EXPECT_EQ(GetScreenHeight(), 960);
}

TEST_F(GameTest, OpeningOnALaptopScreenShrinksAndCentresTheWindowBeforeShowingIt)
{
    td::monitor_size(1366, 768);
    ASSERT_TRUE(vid_open());
    const std::vector<std::string> expected = {"SetConfigFlags", "InitWindow", "SetWindowSize 916x687",
                                               "SetWindowPosition 225,40", "ClearWindowState",
                                               "LoadRenderTexture 1280x960", "HideCursor"};
    EXPECT_EQ(td::calls, expected);
}

struct AskedCase {
    int asked_w, asked_h, monitor_w, monitor_h;
    int width, height;
};

void PrintTo(const AskedCase &c, std::ostream *os)
{
    *os << c.asked_w << "x" << c.asked_h << " on " << c.monitor_w << "x" << c.monitor_h;
}

class AskedSize : public ::testing::TestWithParam<AskedCase> {};

TEST_P(AskedSize, IsCappedAtTheMonitorsWorkArea)
{
    const AskedCase &c = GetParam();
    const WindowSize s = asked_window_size(c.asked_w, c.asked_h, c.monitor_w, c.monitor_h);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, AskedSize,
    ::testing::Values(AskedCase{1000, 700, 1920, 1080, 1000, 700},
                      // 16384 x 16384 on a 1280 x 1040 screen opened larger than it, at 2.28 GB.
                      AskedCase{16384, 16384, 1280, 1040, 1280, 960}, AskedCase{2560, 1920, 1920, 1080, 1920, 1000},
                      AskedCase{2560, 1920, 2600, 2000, 2560, 1920}, AskedCase{320, 240, 1366, 768, 320, 240},
                      AskedCase{1600, 500, 1366, 768, 1366, 500},
                      // No monitor to measure: the logical screen's size at most.
                      AskedCase{800, 600, 0, 0, 800, 600}, AskedCase{16384, 16384, 0, 0, 1280, 960},
                      // A screen smaller than the smallest window the game takes.
                      AskedCase{640, 480, 300, 200, 320, 240}));

struct ThreadsCase {
    const char *set;   // LP_NUM_THREADS as the player left it; nullptr when unset
    int cores;
    const char *given; // what the window sets it to; nullptr when left alone
};

void PrintTo(const ThreadsCase &c, std::ostream *os)
{
    *os << (c.set ? c.set : "unset") << " on " << c.cores << " cores";
}

class SoftwareGlThreads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(SoftwareGlThreads, FourOnAtMostFourCoresUnlessThePlayerSetThem)
{
    const ThreadsCase &c = GetParam();
    const char *given = software_gl_threads(c.set, c.cores);
    if (c.given == nullptr) EXPECT_EQ(given, nullptr);
    else EXPECT_STREQ(given, c.given);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SoftwareGlThreads,
    ::testing::Values(ThreadsCase{nullptr, 1, "4"}, ThreadsCase{nullptr, 2, "4"}, ThreadsCase{nullptr, 4, "4"},
                      ThreadsCase{nullptr, 5, nullptr}, ThreadsCase{nullptr, 15, nullptr},
                      // Cores unknown: Mesa's own choice.
                      ThreadsCase{nullptr, 0, nullptr},
                      // The player's own value stands, even an empty one.
                      ThreadsCase{"2", 2, nullptr}, ThreadsCase{"0", 1, nullptr}, ThreadsCase{"", 2, nullptr},
                      ThreadsCase{"8", 16, nullptr}));

TEST_F(GameTest, TheCommandLineChoosesTheSizeAndFullscreen)
{
    vid_request = VidRequest{1000, 700, false};
    ASSERT_TRUE(vid_open());
    // Opened at the logical size, then given the asked one, centred.
    const std::vector<std::string> expected = {"SetConfigFlags", "InitWindow", "SetWindowSize 1000x700",
                                               "SetWindowPosition 460,190", "ClearWindowState",
                                               "LoadRenderTexture 1280x960", "HideCursor"};
    EXPECT_EQ(td::calls, expected);
    render_frame(2);
    EXPECT_EQ(GetScreenWidth(), 1000);
    EXPECT_EQ(GetScreenHeight(), 700);

    // Larger than the monitor: never opened at that size, and capped at the work area.
    td::reset();
    vid_request = VidRequest{16384, 16384, true};
    ASSERT_TRUE(vid_open());
    EXPECT_EQ(GetScreenWidth(), 1280) << "the window is first opened at the logical size";
    const std::vector<std::string> capped = {"SetConfigFlags", "InitWindow", "SetWindowSize 1920x1000",
                                             "SetWindowPosition 0,40", "ClearWindowState",
                                             "LoadRenderTexture 1280x960", "SetWindowMonitor 0",
                                             "HideCursor"};
    EXPECT_EQ(td::calls, capped);
    vid_request = VidRequest{};
}

TEST_F(WindowTest, At1280x960TheFrameIsDrawnStraightIntoTheWindow)
{
    render_frame(2);
    render_frame(2);
    EXPECT_TRUE(td::draws_of(td::D_BEGIN_TEXTURE_MODE).empty());
    EXPECT_TRUE(td::draws_of(td::D_END_TEXTURE_MODE).empty());
    EXPECT_EQ(td::draws.back().texture, cursor.id) << "nothing drawn after the cursor";
    EXPECT_EQ(count_calls("SetTextureFilter"), 0);
}

TEST_F(WindowTest, AtAnyOtherSizeTheLogicalScreenIsShownScaledBetweenBlackBars)
{
    td::window_size(1000, 700);
    render_frame(2);
    const std::vector<td::DrawCall> frame = td::draws;

    ASSERT_GE(frame.size(), 6u);
    EXPECT_EQ(frame[0].kind, td::D_BEGIN_TEXTURE_MODE);
    const unsigned int logical = frame[0].texture;
    // The game's own frame, cursor last, inside the texture.
    size_t end = 0;
    while (end < frame.size() && frame[end].kind != td::D_END_TEXTURE_MODE) end++;
    ASSERT_LT(end, frame.size());
    EXPECT_EQ(frame[1].kind, td::D_CLEAR);
    EXPECT_EQ(frame[end - 1].texture, cursor.id);
    // Then the bars and the picture, copied over black without its alpha.
    ASSERT_EQ(frame.size(), end + 5);
    EXPECT_EQ(frame[end + 1].kind, td::D_CLEAR);
    EXPECT_EQ(frame[end + 1].color.r + frame[end + 1].color.g + frame[end + 1].color.b, 0);
    EXPECT_EQ(frame[end + 2].kind, td::D_BEGIN_BLEND);
    EXPECT_EQ(frame[end + 2].blend, BLEND_ADD_COLORS);
    const td::DrawCall &shown = frame[end + 3];
    EXPECT_EQ(shown.kind, td::D_TEXTURE_PRO);
    EXPECT_EQ(shown.texture, logical);
    // Render textures are upside down: the source is flipped.
    EXPECT_FLOAT_EQ(shown.src.height, -960);
    EXPECT_FLOAT_EQ(shown.src.width, 1280);
    const ScreenFit fit = fit_screen(1000, 700);
    EXPECT_FLOAT_EQ(shown.dst.x, fit.x);
    EXPECT_FLOAT_EQ(shown.dst.y, 0);
    EXPECT_FLOAT_EQ(shown.dst.width, 1280 * fit.scale);
    EXPECT_FLOAT_EQ(shown.dst.height, 700);
    EXPECT_EQ(frame[end + 4].kind, td::D_END_BLEND);
}

TEST_F(WindowTest, TheFilterIsChosenOnResizeOnly)
{
    td::window_size(1000, 700);
    for (int i = 0; i < 5; i++) render_frame(2);
    EXPECT_EQ(count_calls("SetTextureFilter"), 1);
    EXPECT_EQ(td::calls.back().substr(td::calls.back().size() - 2), " " + std::to_string(FILTER_BILINEAR));

    // Whole multiples stay crisp.
    td::window_size(2560, 1920);
    render_frame(2);
    EXPECT_EQ(count_calls("SetTextureFilter"), 2);
    EXPECT_EQ(td::calls.back().substr(td::calls.back().size() - 2), " " + std::to_string(FILTER_POINT));

    // Back at 1280 x 960 the extra pass is gone again.
    td::window_size(1280, 960);
    td::clear_records();
    render_frame(2);
    EXPECT_TRUE(td::draws_of(td::D_BEGIN_TEXTURE_MODE).empty());
}

struct ClickCase {
    int w, h;
    float x, y;  // where the pointer is in the window
};

void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.w << "x" << c.h << " at " << c.x << "," << c.y; }

class Clicks : public WindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, StrikeUnderThePointerAndTheCursorIsDrawnThere)
{
    const ClickCase &c = GetParam();
    td::window_size(c.w, c.h);
    game_mode = 2;
    b_charge = 4;
    camera.target = {400, 900};
    camera.zoom = 1.5f;
    td::set_mouse(c.x, c.y);
    render_frame(2);  // samples the mouse, as the frame before a click does
    td::set_button(MOUSE_LEFT_BUTTON, true);
    check_input();
    td::set_button(MOUSE_LEFT_BUTTON, false);

    // The cursor's tip, scaled back out of the logical screen, is the pointer.
    const ScreenFit fit = fit_screen(c.w, c.h);
    const std::vector<td::DrawCall> v = td::draws_of(td::D_TEXTURE_V);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(fit.x + v.back().pos.x * fit.scale, c.x, 1e-3);
    EXPECT_NEAR(fit.y + v.back().pos.y * fit.scale, c.y, 1e-3);

    // The bolt stands on the world point under the pointer.
    int bolt = -1;
    for (int i = 1; i < MAX_ACTORS; i++)
        if (actors[i].active && actors[i].state == STATE_BOLT) bolt = i;
    ASSERT_NE(bolt, -1);
    const float world_x = camera.target.x + (c.x - fit.x) / fit.scale / camera.zoom;
    const float world_y = camera.target.y + (c.y - fit.y) / fit.scale / camera.zoom;
    EXPECT_NEAR(actors[bolt].x, world_x, 1.0f);
    EXPECT_NEAR(actors[bolt].y, world_y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Windows, Clicks,
                         ::testing::Values(ClickCase{1280, 960, 700, 500}, ClickCase{916, 687, 300, 600},
                                           ClickCase{1000, 700, 420, 222}, ClickCase{1920, 1080, 1500, 90}));

struct BarCase {
    int w, h;
    float x, y;          // a point on a bar, in the window
    float edge_x, edge_y; // where the cursor is held, on the logical screen: its first or last pixel
};

void PrintTo(const BarCase &c, std::ostream *os) { *os << c.w << "x" << c.h << " at " << c.x << "," << c.y; }

class Bars : public WindowTest, public ::testing::WithParamInterface<BarCase> {
protected:
    static int bolts()
    {
        int n = 0;
        for (int i = 1; i < MAX_ACTORS; i++) n += actors[i].active && actors[i].state == STATE_BOLT;
        return n;
    }
    // The left button down for frames first..last, as raylib's poll reports it,
    // each frame played by the game.
    static void hold_left(int frames)
    {
        const int f = td::frame() + 1;
        td::hold_button(MOUSE_LEFT_BUTTON, f, f + frames - 1);
        for (int i = 0; i < frames + 1; i++) update_and_render();
    }
};

TEST_P(Bars, APressOnABarIsNoPressAndTheCursorStaysAtThePicturesEdge)
{
    // At 1400 x 960 a click on the left bar struck at x = -40 and spent a charge.
    const BarCase &c = GetParam();
    td::window_size(c.w, c.h);
    game_mode = 2;
    b_charge = 4;
    td::set_mouse(c.x, c.y);
    update_and_render();
    const Vector2 p = input_pointer();
    EXPECT_FLOAT_EQ(p.x, c.edge_x);
    EXPECT_FLOAT_EQ(p.y, c.edge_y);
    EXPECT_FLOAT_EQ(td::draws_of(td::D_TEXTURE_V).back().pos.x, c.edge_x);
    EXPECT_FLOAT_EQ(td::draws_of(td::D_TEXTURE_V).back().pos.y, c.edge_y);

    // Pressed on the bar, then dragged onto the picture while held: no strike, no hold.
    const int f = td::frame() + 1;
    td::hold_button(MOUSE_LEFT_BUTTON, f, f + 5);
    update_and_render();
    EXPECT_FALSE(input_button_pressed(MOUSE_LEFT_BUTTON));
    EXPECT_FALSE(input_button_down(MOUSE_LEFT_BUTTON));
    td::set_mouse(c.w / 2.0f, c.h / 2.0f);
    for (int i = 0; i < 6; i++) update_and_render();
    EXPECT_FALSE(input_button_down(MOUSE_LEFT_BUTTON));
    EXPECT_EQ(b_charge, 4);
    EXPECT_EQ(bolts(), 0);

    // Released, a press on the picture strikes as ever.
    hold_left(3);
    EXPECT_EQ(b_charge, 3);
    EXPECT_EQ(bolts(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, Bars,
                         ::testing::Values(BarCase{1400, 960, 20, 300, 0, 300}, BarCase{1400, 960, 1390, 300, 1279, 300},
                                           BarCase{1000, 700, 5, 100, 0, 100 * 960 / 700.0f},
                                           BarCase{1000, 700, 990, 100, 1279, 100 * 960 / 700.0f},
                                           BarCase{1280, 1100, 640, 10, 640, 0}, BarCase{1280, 1100, 640, 1090, 640, 959},
                                           BarCase{1920, 1080, 100, 540, 0, 480}, BarCase{1920, 1080, 1800, 540, 1279, 480}));

TEST_F(WindowTest, At1280x960ThePointerIsMappedEvenOffTheWindowButAPressBegunThereIsNone)
{
    // A drag that leaves the window goes on being reported past its edge.
    game_mode = 2;
    b_charge = 4;
    td::set_mouse(-40, 1000);
    update_and_render();
    EXPECT_FLOAT_EQ(input_pointer().x, -40);
    EXPECT_FLOAT_EQ(input_pointer().y, 1000);
    // A press begun there (as X11 gives the right button while the left drags)
    // would strike off the picture: it is no press and no hold. Before, it was one.
    int f = td::frame() + 1;
    td::hold_button(MOUSE_LEFT_BUTTON, f, f + 2);
    update_and_render();
    EXPECT_FALSE(input_button_pressed(MOUSE_LEFT_BUTTON));
    EXPECT_FALSE(input_button_down(MOUSE_LEFT_BUTTON));
    for (int i = 0; i < 4; i++) update_and_render();
    EXPECT_EQ(b_charge, 4);

    // Back on the picture with a press at once: the strike would land where the
    // pointer was the frame before, off the picture, so that is none either.
    td::set_mouse(640, 480);
    f = td::frame() + 1;
    td::hold_button(MOUSE_LEFT_BUTTON, f, f + 2);
    update_and_render();
    EXPECT_FALSE(input_button_pressed(MOUSE_LEFT_BUTTON));
    for (int i = 0; i < 4; i++) update_and_render();
    EXPECT_EQ(b_charge, 4);

    // A frame later on the picture, a press strikes as ever.
    f = td::frame() + 1;
    td::hold_button(MOUSE_LEFT_BUTTON, f, f + 2);
    update_and_render();
    EXPECT_TRUE(input_button_pressed(MOUSE_LEFT_BUTTON));
    for (int i = 0; i < 4; i++) update_and_render();
    EXPECT_EQ(b_charge, 3);
}

TEST_F(WindowTest, InAScaledWindowAPressJustAfterABarStrikesAtTheEdgeItWasHeldTo)
{
    // What the game reads there is held to the picture, so nothing changes for it.
    td::window_size(1400, 960);
    game_mode = 2;
    b_charge = 4;
    td::set_mouse(20, 300);
    update_and_render();
    EXPECT_FLOAT_EQ(input_pointer().x, 0);
    td::set_mouse(700, 480);
    const int f = td::frame() + 1;
    td::hold_button(MOUSE_LEFT_BUTTON, f, f + 2);
    update_and_render();
    EXPECT_TRUE(input_button_pressed(MOUSE_LEFT_BUTTON));
    for (int i = 0; i < 4; i++) update_and_render();
    EXPECT_EQ(b_charge, 3);
}

TEST_F(WindowTest, F11GoesFullscreenAtTheMonitorsOwnModeAndBackToTheWindowBefore)
{
    td::window_size(1000, 700);
    SetWindowPosition(50, 60);
    render_frame(2);
    td::clear_records();
    press(KEY_F11);
    EXPECT_EQ(window_calls(), std::vector<std::string>{"SetWindowMonitor 0"});
    EXPECT_EQ(GetScreenWidth(), 1920);
    EXPECT_EQ(GetScreenHeight(), 1080);

    td::clear_records();
    press(KEY_F11);
    const std::vector<std::string> back = {"ToggleFullscreen", "ToggleFullscreen", "SetWindowSize 1000x700",
                                           "SetWindowPosition 50,60"};
    EXPECT_EQ(window_calls(), back);
    EXPECT_FALSE(IsWindowFullscreen());
    render_frame(2);
    EXPECT_EQ(GetScreenWidth(), 1000);
}

TEST_F(WindowTest, AltEnterSwitchesTooButEnterAloneDoesNot)
{
    press(KEY_ENTER);
    press(KEY_KP_ENTER);
    EXPECT_EQ(count_calls("SetWindowMonitor"), 0);
    press(KEY_ENTER, KEY_LEFT_ALT);
    EXPECT_EQ(count_calls("SetWindowMonitor"), 1);
    press(KEY_KP_ENTER, KEY_RIGHT_ALT);
    EXPECT_EQ(count_calls("ToggleFullscreen"), 2);
}

TEST_F(WindowTest, LeavingFullscreenAtAnotherSizeThanTheMonitorsNeverAsksForAMode)
{
    // A window system that has not yet given the window the monitor's size, or an
    // outside resize that holds it at another: a toggle now would ask the monitor
    // for a mode of that size. Before, F11 and Alt+Enter then did nothing at all.
    for (bool alt_enter : {false, true}) {
        SCOPED_TRACE(alt_enter ? "Alt+Enter" : "F11");
        td::window_size(1000, 700);
        SetWindowPosition(50, 60);
        render_frame(2);
        press(KEY_F11);
        td::window_size(1600, 900);
        td::clear_records();
        if (alt_enter) press(KEY_ENTER, KEY_LEFT_ALT);
        else press(KEY_F11);
        EXPECT_EQ(window_calls(), std::vector<std::string>{"glfwSetWindowMonitor windowed 50,60 1000x700"});
        EXPECT_EQ(GetScreenWidth(), 1000);
        EXPECT_EQ(GetScreenHeight(), 700);
        // In the window again: the next F11 goes fullscreen as before.
        td::clear_records();
        press(KEY_F11);
        EXPECT_EQ(window_calls(), std::vector<std::string>{"SetWindowMonitor 0"});
        press(KEY_F11);
    }
}

}  // namespace
