// Keyboard and mouse: camera pan, bounds and zoom, slow time, the two powers,
// and the cursor target.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/input.h"
#include "powers/powers.h"
#include "test_support.h"

namespace {

// Starts in play with the camera well inside the city, so that short pans and single zoom steps
// are not clamped by the bounds.
class ControlsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_mode = 2;
        camera.target = {1000, 1000};
    }
    // One frame of input as the driver sees it; EndDrawing latches the buttons.
    void frame()
    {
        check_input();
        EndDrawing();
    }
    Actor &person(int i, float x, float y) { return place_walker(i, x, y); }
    // Gives the lowest active slot with that look, or -1 if there is none.
    int find_look(int look)
    {
        for (int i = 0; i < MAX_ACTORS; i++)
            if (actors[i].active && actors[i].look == look) return i;
        return -1;
    }
};

TEST_F(ControlsTest, HeldKeyPansSevenPerFrameThenGlides21)
{
    td::hold_key(KEY_D, 0, 4);
    std::vector<int> steps;
    for (int f = 0; f < 13; f++) {
        const float before = camera.target.x;
        frame();
        steps.push_back(static_cast<int>(camera.target.x - before));
    }
    // Five held frames move 7 each. After the release friction takes 1 off per frame, so the glide
    // is 6 + 5 + 4 + 3 + 2 + 1 = 21, and the last two frames show the camera at rest.
    EXPECT_EQ(steps, (std::vector<int>{7, 7, 7, 7, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(camera.target.y, 1000.0f);
    EXPECT_EQ(cam_velocity.x, 0.0f);
}

TEST_F(ControlsTest, LaterKeyWinsOnEachAxis)
{
    // Priority is fixed and does not follow the order in which keys are listed: left beats right
    // both ways round, and down beats up. The axes are independent, so the last case moves on
    // both.
    struct { std::initializer_list<int> keys; float dx, dy; } cases[] = {
        {{KEY_D}, 7, 0},
        {{KEY_LEFT}, -7, 0},
        {{KEY_A, KEY_D}, -7, 0},
        {{KEY_RIGHT, KEY_A}, -7, 0},
        {{KEY_W}, 0, -7},
        {{KEY_W, KEY_S}, 0, 7},
        {{KEY_UP, KEY_DOWN}, 0, 7},
        {{KEY_RIGHT, KEY_UP}, 7, -7},
    };
    for (const auto &c : cases) {
        // Clears the keys and the speed of the case before; otherwise the A of the fourth case
        // would still pull the view left in the fifth.
        reset_game();
        game_mode = 1;  // panning works under the tutorial too
        camera.target = {1000, 1000};
        for (int k : c.keys) td::set_key(k, true);
        SCOPED_TRACE(*c.keys.begin());
        check_input();
        EXPECT_EQ(camera.target.x, 1000 + c.dx);
        EXPECT_EQ(camera.target.y, 1000 + c.dy);
    }
}

// A touch drag's hand-off, one per frame, as the browser's touch layer feeds it:
// each is the move wanted plus one, which friction takes off again.
struct PanCase {
    const char *name;
    int mode;
    std::vector<std::vector<float>> hand_offs;  // per frame {x, y}; {} is a frame without one
    std::vector<int> keys;                      // held throughout
    // Needs one entry per hand-off, as the two lists are compared whole.
    std::vector<std::vector<int>> moves;        // the camera's step on each frame
};

TEST_F(ControlsTest, ADragMovesTheViewByItsHandOffLessOneAndKeysStillWin)
{
    // A hand-off is the speed before friction, so 6 moves 5 and -4 moves -3. In the last case a
    // speed of 30 is left when the drag stops, yet the next frame moves just 6, the same as after
    // a key's 7.
    const PanCase cases[] = {
        {"whole steps, then a still finger stops the view at once", 2,
         {{6, -4}, {1, 0}, {-12, 3}, {0, 0}, {0, 0}},
         {},
         {{5, -3}, {0, 0}, {-11, 2}, {0, 0}, {0, 0}}},
        {"under the tutorial too", 1, {{4, 4}, {0, 0}}, {}, {{3, 3}, {0, 0}}},
        {"nothing on the title", 0, {{20, 20}, {20, 20}}, {}, {{0, 0}, {0, 0}}},
        {"a held key wins its axis, the drag keeps the other", 2, {{-20, 9}, {-20, 9}}, {KEY_D},
         {{7, 8}, {7, 8}}},
        {"a flick of the pan speed glides like a released key", 2, {{8, 0}, {}, {}, {}, {}, {}, {}, {}},
         {},
         {{7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        // The round's end or a cancelled touch stops the hand-offs mid-drag.
        {"a drag cut short leaves no more than a released key", 2, {{31, -41}, {}, {}, {}},
         {},
         {{30, -40}, {6, -6}, {5, -5}, {4, -4}}},
    };
    for (const PanCase &c : cases) {
        SCOPED_TRACE(c.name);
        reset_game();
        game_mode = c.mode;
        camera.target = {1500, 1500};
        for (int k : c.keys) td::set_key(k, true);
        std::vector<std::vector<int>> moves;
        for (const auto &h : c.hand_offs) {
            // An empty entry differs from {0, 0}. After a step of -11, handing over {0, 0} stops
            // the view at once, while a frame without a hand-off lets it glide on.
            if (h.empty()) input_clear_pan();
            else input_feed_pan(Vector2{h[0], h[1]});
            const Vector2 before = camera.target;
            frame();
            moves.push_back({static_cast<int>(camera.target.x - before.x), static_cast<int>(camera.target.y - before.y)});
        }
        EXPECT_EQ(moves, c.moves);
        // Dragging must not fire a power, so both charges stay at their starting values.
        EXPECT_EQ(b_charge, 4);
        EXPECT_EQ(t_charge, 2);
    }
}

TEST_F(ControlsTest, TitleScreenReadsNoKeysButFrictionAndBoundsStillRun)
{
    game_mode = 0;
    td::set_key(KEY_D, true);
    td::set_key(KEY_LEFT_SHIFT, true);
    td::set_button(MOUSE_RIGHT_BUTTON, true);
    td::set_wheel(1.0f);
    // Friction acts before the move: 5 becomes 4 and -3 becomes -2, which gives 1004 and 998. The
    // held D adds nothing on the title.
    cam_velocity = {5, -3};
    check_input();
    EXPECT_EQ(camera.target.x, 1004.0f);
    EXPECT_EQ(camera.target.y, 998.0f);
    EXPECT_EQ(camera.zoom, 1.0f);
    EXPECT_EQ(slow_time, 0);
    EXPECT_EQ(t_charge, 2);
    EXPECT_TRUE(td::sounds.empty());

    // The small speed left over makes no difference here, as the clamp comes after the move.
    camera.target = {-40, 9000};
    check_input();
    EXPECT_EQ(camera.target.x, 0.0f);
    EXPECT_EQ(camera.target.y, 2880.0f);
}

TEST_F(ControlsTest, FrictionStepsTestTheValueTheLastStepLeft)
{
    // 0.5 loses 1 and becomes -0.5, which the step for negative values lifts back to 0.5, while
    // -0.5 gets the lift alone. 1.005 drops to about 0.005 and is then set to 0.
    const float cases[][2] = {
        {8, 7}, {-8, -7}, {1, 0}, {-1, 0}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {0.005f, 0}, {1.005f, 0},
    };
    // On the title no key can add speed, so friction is all that changes it.
    game_mode = 0;
    for (const auto &c : cases) {
        cam_velocity = {c[0], c[0]};
        check_input();
        EXPECT_EQ(cam_velocity.x, c[1]) << c[0];
        EXPECT_EQ(cam_velocity.y, c[1]) << c[0];
    }
}

TEST_F(ControlsTest, BoundsKeepTheViewInsideTheCity)
{
    // These limits hold at zoom 1. They are inclusive, half a pixel beyond is pulled back, and a
    // fraction within them is kept rather than rounded.
    const float cases[][4] = {
        // target in, target out
        {-5, -0.5f, 0, 0},
        {5000, 5000, 2185, 2880},
        {2185.5f, 2880.5f, 2185, 2880},
        {2185, 2880, 2185, 2880},
        {17.25f, 33.5f, 17.25f, 33.5f},
    };
    for (const auto &c : cases) {
        camera.target = {c[0], c[1]};
        check_input();
        EXPECT_EQ(camera.target.x, c[2]) << c[0];
        EXPECT_EQ(camera.target.y, c[3]) << c[1];
    }
}

TEST_F(ControlsTest, WheelReachesSixteenZoomLevelsOneStepPerFrame)
{
    game_mode = 1;
    std::vector<float> levels = {camera.zoom};
    // Ten steps lead from 1.0 to 2.0, so the last two frames change nothing and the list holds 11
    // levels with the starting one.
    for (int f = 0; f < 12; f++) {
        td::set_wheel(3.0f);  // several notches still make one step
        check_input();
        if (camera.zoom != levels.back()) levels.push_back(camera.zoom);
    }
    EXPECT_EQ(levels.size(), 11u);
    EXPECT_EQ(camera.zoom, 2.00000024f);

    // Fifteen of these frames change the zoom and the rest meet the lower limit, which adds 15
    // entries to the 11.
    for (int f = 0; f < 20; f++) {
        td::set_wheel(-1.0f);
        check_input();
        if (camera.zoom != levels.back()) levels.push_back(camera.zoom);
    }
    EXPECT_EQ(levels.size(), 26u);  // 16 distinct levels, 2.0 back down to 0.5
    // Adding and subtracting 0.1 over and over leaves a float residue, so the end levels are not
    // exactly 2.0 and 0.5.
    EXPECT_EQ(camera.zoom, 0.499999911f);

    // At the lowest level the view spans 2560.0005 x 1920.0004 world pixels.
    camera.target = {5000, 5000};
    check_input();
    // The residue makes the view slightly wider than 2560, and the limit is cut to a whole pixel:
    // 3465 - 2560.0005 is just under 905, so 904. Likewise 3840 - 1920.0004 gives 1919.
    EXPECT_EQ(camera.target.x, 904.0f);
    EXPECT_EQ(camera.target.y, 1919.0f);
}

TEST_F(ControlsTest, LessThanOneNotchDoesNothing)
{
    for (float w : {0.9f, -0.5f, 0.0f}) {
        td::set_wheel(w);
        check_input();
        EXPECT_EQ(camera.zoom, 1.0f) << w;
        // The target is checked as well, because a zoom step would also shift it to hold the
        // middle.
        EXPECT_EQ(camera.target.x, 1000.0f) << w;
    }
}

TEST_F(ControlsTest, ZoomKeepsTheMiddleOfTheView)
{
    td::set_wheel(1.0f);
    check_input();
    EXPECT_EQ(camera.zoom, 1.1f);
    // At zoom 1.1 the 1280 x 960 view shrinks to about 1163.6 x 872.7. Half the difference is 58.2
    // and 43.6, so the corner moves in by 58 and 44 whole pixels.
    EXPECT_EQ(camera.target.x, 1058.0f);
    EXPECT_EQ(camera.target.y, 1044.0f);

    camera.zoom = 1.0f;
    camera.target = {1000, 1000};
    // Zooming out moves the corner the other way: 1280 / 0.9 is about 1422.2, and half the growth
    // is 71.
    zoom_camera(1.0f, 0.9f);
    EXPECT_EQ(camera.target.x, 929.0f);
    EXPECT_EQ(camera.target.y, 947.0f);
    EXPECT_EQ(camera.zoom, 1.0f);  // storing the zoom is the caller's job
}

TEST_F(ControlsTest, ZoomingOutAtTheCornerIsPulledBackOnTheNextFrame)
{
    camera.target = {0, 0};
    td::set_wheel(-1.0f);
    frame();
    // The bounds are applied before the zoom within a frame, so the corner stays outside the city
    // until the next call clamps it.
    EXPECT_EQ(camera.target.x, -71.0f);
    EXPECT_EQ(camera.target.y, -53.0f);
    frame();
    EXPECT_EQ(camera.target.x, 0.0f);
    EXPECT_EQ(camera.target.y, 0.0f);
}

TEST_F(ControlsTest, SlowTimeSoundsOncePerChange)
{
    game_mode = 1;
    // The two shifts overlap on frame 3, so slow time runs unbroken from frame 1 to 5 with one
    // sound at the start and one at the end.
    td::hold_key(KEY_LEFT_SHIFT, 1, 3);
    td::hold_key(KEY_RIGHT_SHIFT, 3, 5);
    std::vector<int> states;
    std::vector<std::pair<int, int>> sounds;  // (frame, slot)
    for (int f = 0; f < 8; f++) {
        // Slow time leaves this counter alone while it lasts; its end puts it back to 0.
        if (f == 2) slow_frame = 3;
        frame();
        states.push_back(slow_time);
        if (f == 2) EXPECT_EQ(slow_frame, 3);
    }
    for (const td::SoundCall &s : td::sounds) sounds.push_back({s.frame, s.slot});
    EXPECT_EQ(states, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(sounds, (std::vector<std::pair<int, int>>{{1, 10}, {6, 11}}));
    EXPECT_EQ(slow_frame, 0);
}

TEST_F(ControlsTest, LeftClickStrikesAtTheTruncatedCursorOncePerPress)
{
    // Truncation goes toward zero, so -3.7 becomes -3 and not -4. The person stands 8 away on both
    // axes, within reach of the strike.
    mouse_cam = {-3.7f, 410.9f};
    person(5, -11, 402);
    // Held on frames 0 and 1, up on frame 2 and down again on 3: two presses, so two charges are
    // spent over four frames.
    td::hold_button(MOUSE_LEFT_BUTTON, 0, 1);
    td::hold_button(MOUSE_LEFT_BUTTON, 3, 3);
    testing::internal::CaptureStdout();
    frame();
    const int bolt = find_look(LOOK_BOLT);
    // An ASSERT, because the lines below use the result as an index.
    ASSERT_GE(bolt, 0);
    EXPECT_EQ(actors[bolt].x, -3.0f);
    EXPECT_EQ(actors[bolt].y, 410.0f);
    EXPECT_EQ(actors[5].state, STATE_TOSSED);
    EXPECT_EQ(b_charge, 3);
    frame();  // still held: no new press
    EXPECT_EQ(b_charge, 3);
    frame();
    frame();
    EXPECT_EQ(b_charge, 2);
    // Only the first strike prints a score change; by the second press the person is already
    // tossed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-250\n");
    EXPECT_EQ(td::sound_slots().front(), 1);
}

TEST_F(ControlsTest, ClicksNeedAChargeAndTheRightModes)
{
    // The bolt works in mode 2 alone, the tornado in the tutorial too, and neither on the title. A
    // click without a charge must not take the count below 0.
    struct { int mode, b, t; bool left, right; int b_after, t_after; std::vector<int> sounds; } cases[] = {
        {2, 0, 2, true, false, 0, 2, {}},
        {2, 4, 0, false, true, 4, 0, {}},
        {1, 4, 2, true, false, 4, 2, {}},
        {1, 4, 2, false, true, 4, 1, {2}},
        {0, 4, 2, true, true, 4, 2, {}},
        {2, 4, 2, true, true, 3, 1, {1, 2}},  // bolt first, then the tornado
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.left << c.right);
        reset_game();
        game_mode = c.mode;
        b_charge = c.b;
        t_charge = c.t;
        mouse_cam = {700, 700};
        td::set_button(MOUSE_LEFT_BUTTON, c.left);
        td::set_button(MOUSE_RIGHT_BUTTON, c.right);
        check_input();
        EXPECT_EQ(b_charge, c.b_after);
        EXPECT_EQ(t_charge, c.t_after);
        EXPECT_EQ(td::sound_slots(), c.sounds);
        // A refused click leaves no trace: no random draw and no new actor, besides the missing
        // sound.
        if (c.sounds.empty()) {
            EXPECT_TRUE(td::randoms.empty());
            EXPECT_EQ(find_look(LOOK_BOLT), -1);
            EXPECT_EQ(find_look(LOOK_TORNADO), -1);
        }
    }
}

TEST_F(ControlsTest, CursorTargetIsTheNearestWithin19OfTheProbe)
{
    // The probe lies 10 left of the cursor and 4 above it, and both points are truncated before
    // measuring. In the last case rounding -4.5 down to -5 would put the actor 19 away and make it
    // a target.
    struct { float mx, my, ax, ay; int target; } cases[] = {
        {110, 104, 119, 100, 5},        // probe (100, 100), distance 19
        {110, 104, 120, 100, -1},       // 20
        {110, 104, 100.9f, 119.9f, 5},  // actor truncated to (100, 119)
        {110.9f, 104.9f, 119, 100, 5},  // probe truncated to (100, 100)
        {5.5f, 2, 15, -2, 5},           // probe x is -4.5, truncated toward zero to -4
        {5.5f, 2, -24, -2, -1},         // 20 from -4
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << "," << c.my << " " << c.ax << "," << c.ay);
        reset_game();
        person(5, c.ax, c.ay);
        mouse_cam = {c.mx, c.my};
        check_bubbles();
        EXPECT_EQ(e_target, c.target);
    }
}

TEST_F(ControlsTest, CursorTargetTiesGoLowSkippingTossedAndSlotZero)
{
    mouse_cam = {110, 104};
    person(0, 100, 100);                        // overflow slot: never a target
    person(2, 100, 100).state = STATE_TOSSED;   // on its way up
    person(3, 100, 100).active = false;
    // Placed before slot 4, so the tie is settled by the index and not by the order of placing.
    // Slots 0, 2 and 3 sit right on the probe and would win if they were not passed over.
    person(9, 110, 100);
    person(4, 100, 110);                        // same 10 as slot 9, lower index
    check_bubbles();
    EXPECT_EQ(e_target, 4);

    // About 1.4 from the probe, so it beats the two at 10 in spite of its higher index.
    Actor &bolt = person(12, 101, 101);         // any kind may be the target
    bolt.look = LOOK_BOLT;
    bolt.state = STATE_BOLT;
    check_bubbles();
    EXPECT_EQ(e_target, 12);

    // Far from all the actors: the earlier target must be cleared to -1, not kept.
    mouse_cam = {900, 900};
    check_bubbles();
    EXPECT_EQ(e_target, -1);
}

}  // namespace
