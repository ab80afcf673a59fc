// The input layer: live it gives raylib's answers, with the pointer on the
// logical screen; a frame taken by input_sample and played back answers the same.
#include <limits>
#include <vector>

#include "platform/input.h"
#include "test_support.h"

namespace {

// Checks the input layer in its two modes, chosen by the global input_playback: null asks the live
// devices, otherwise the answers come from the InputFrame it points to. Tests set up fake devices
// through td, then query the layer live, from a sample, or both. The fixture returns the layer to
// live input without a pan after each test, since both settings are shared state.
class InputTest : public GameTest {
protected:
    void TearDown() override
    {
        // The pointer may still refer to a frame local to the finished test body.
        input_playback = nullptr;
        input_clear_pan();
    }
};

// Every query of the layer, asked of the live layer and of its sample played back.
void expect_same_answers(const InputFrame &sample)
{
    // All live answers are collected before playback is switched on, because the same functions
    // read the sample from then on.
    std::vector<bool> live;
    // Two entries per key, down then pressed, so a mismatch at index 2k or 2k + 1 belongs to key
    // k.
    for (int key = 0; key < 400; key++) live.push_back(input_key_down(key)), live.push_back(input_key_pressed(key));
    for (int b : {static_cast<int>(MOUSE_LEFT_BUTTON), static_cast<int>(MOUSE_RIGHT_BUTTON)})
        live.push_back(input_button_down(b)), live.push_back(input_button_pressed(b));
    const Vector2 pointer = input_pointer();
    const int wheel = input_wheel();
    // Starts at zero like played_pan below, so a frame without a pan compares equal as well.
    Vector2 pan{0, 0};
    const bool panning = input_pan(&pan);

    input_playback = &sample;
    std::vector<bool> played;
    for (int key = 0; key < 400; key++)
        played.push_back(input_key_down(key)), played.push_back(input_key_pressed(key));
    for (int b : {static_cast<int>(MOUSE_LEFT_BUTTON), static_cast<int>(MOUSE_RIGHT_BUTTON)})
        played.push_back(input_button_down(b)), played.push_back(input_button_pressed(b));
    EXPECT_EQ(played, live);
    EXPECT_EQ(input_pointer().x, pointer.x);
    EXPECT_EQ(input_pointer().y, pointer.y);
    EXPECT_EQ(input_wheel(), wheel);
    Vector2 played_pan{0, 0};
    EXPECT_EQ(input_pan(&played_pan), panning);
    EXPECT_EQ(played_pan.x, pan.x);
    EXPECT_EQ(played_pan.y, pan.y);
    // The next case needs live input again. The checks above are all non-fatal, so this line is
    // reached even after a mismatch.
    input_playback = nullptr;
}

TEST_F(InputTest, ASampledFramePlaysBackEveryAnswerTheLiveLayerGave)
{
    // Only keys that the layer records may appear here; another key would be down live but up in
    // playback.
    struct Case {
        const char *name;
        std::vector<int> keys;     // held since the frame before
        std::vector<int> new_keys; // pressed this frame
        bool left, right;
        float wheel;
        bool pan;
    };
    const Case cases[] = {
        {"nothing", {}, {}, false, false, 0, false},
        {"pan keys and slow time", {KEY_W, KEY_D, KEY_LEFT_SHIFT}, {KEY_RIGHT}, false, false, 0, false},
        {"initials", {}, {KEY_A, KEY_Z, KEY_ZERO, KEY_NINE, KEY_SPACE}, false, false, 0, false},
        {"both buttons, a wheel step up", {KEY_RIGHT_SHIFT}, {}, true, true, 1, false},
        {"three notches down", {}, {KEY_DOWN, KEY_UP}, false, true, -3, false},
        {"a drag", {}, {}, true, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        td::reset();
        // Keys and the left button set before EndDrawing are already held when the sampled frame
        // begins. Those set after it are newly pressed, so both kinds of answer are exercised.
        for (int k : c.keys) td::set_key(k, true);
        td::set_button(MOUSE_LEFT_BUTTON, c.left);
        EndDrawing();
        for (int k : c.new_keys) td::set_key(k, true);
        td::set_button(MOUSE_RIGHT_BUTTON, c.right);
        td::set_wheel(c.wheel);
        td::set_mouse(123.5f, 456.25f);
        if (c.pan) input_feed_pan(Vector2{-9, 4});
        else input_clear_pan();
        InputFrame sample;
        // Sampling must not use up any input, the pan included, as the live layer is asked about
        // the same frame afterwards.
        input_sample(&sample);
        expect_same_answers(sample);
    }
}

TEST_F(InputTest, KeysTheGameNeverReadsAreUpInPlayback)
{
    // With every bit set, a key can only read as up because the layer has no bit for it.
    InputFrame all{};
    all.keys_down = all.keys_pressed = ~0ull;
    input_playback = &all;
    // The casts give the list a single type, int, beside the plain numbers. The last two values
    // are not key codes at all and must simply read as up.
    for (int key : {static_cast<int>(KEY_ESCAPE), static_cast<int>(KEY_F11), static_cast<int>(KEY_ENTER),
                    static_cast<int>(KEY_LEFT_ALT), static_cast<int>(KEY_TAB), -1, 100000}) {
        EXPECT_FALSE(input_key_down(key)) << key;
        EXPECT_FALSE(input_key_pressed(key)) << key;
    }
    // The converse: each key in the layer's table does have a bit.
    for (int key : input_keys) EXPECT_TRUE(input_key_down(key)) << key;
}

TEST_F(InputTest, WheelIsOneWholeStepEitherWay)
{
    // Half a notch counts as nothing, and a fast spin of 4 or -7.5 gives the same single step as
    // one notch.
    const struct {
        float move;
        int step;
    } cases[] = {{0, 0}, {0.5f, 0}, {-0.5f, 0}, {1, 1}, {4, 1}, {-1, -1}, {-7.5f, -1}};
    for (const auto &c : cases) {
        td::set_wheel(c.move);
        EXPECT_EQ(input_wheel(), c.step) << c.move;
    }
}

TEST_F(InputTest, APanHandedInIsWholeFiniteAndInsideTheCity)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions are cut toward zero, so -3.5 becomes -3 and not -4. NaN becomes 0 without
    // disturbing the other axis, and anything too large, infinity included, stops at 4096 either
    // way.
    const struct {
        float x, y;
        float want_x, want_y;
    } cases[] = {
        {-9, 4, -9, 4}, {2.7f, -3.5f, 2, -3}, {nan, 5, 0, 5}, {inf, -inf, 4096, -4096}, {1e30f, -5000, 4096, -4096},
    };
    for (const auto &c : cases) {
        input_feed_pan(Vector2{c.x, c.y});
        Vector2 pan{0, 0};
        ASSERT_TRUE(input_pan(&pan));
        EXPECT_EQ(pan.x, c.want_x) << c.x;
        EXPECT_EQ(pan.y, c.want_y) << c.y;
    }
    input_clear_pan();
    // With no pan fed, a null result pointer is accepted.
    EXPECT_FALSE(input_pan(nullptr));
}

TEST_F(InputTest, PointerIsOnTheLogicalScreenInAScaledWindow)
{
    // 1600 x 960 shows the picture at scale 1 between bars of 160.
    td::window_size(1600, 960);
    // The picture starts where the left bar ends, so x 160 maps to 0, while y has no bar and stays
    // 10.
    td::set_mouse(160, 10);
    EXPECT_FLOAT_EQ(input_pointer().x, 0);
    EXPECT_FLOAT_EQ(input_pointer().y, 10);
    // 640 x 480 halves it.
    td::window_size(640, 480);
    // No bars here, only the scale: 320 and 241 double to 640 and 482.
    td::set_mouse(320, 241);
    EXPECT_FLOAT_EQ(input_pointer().x, 640);
    EXPECT_FLOAT_EQ(input_pointer().y, 482);
}

}  // namespace

TEST_F(InputTest, TheViewersOwnKeysAreTheKeyboardsWhateverPlaysBack)
{
    // Space held on the real keyboard, a frame without it played back.
    td::set_key(KEY_SPACE, true);
    td::set_key(KEY_RIGHT, true);
    InputFrame played{};
    // The layer keeps a pointer, not a copy, so the change to played further down takes effect
    // without setting this again.
    input_playback = &played;
    EXPECT_FALSE(input_key_down(KEY_SPACE));
    EXPECT_TRUE(input_live_key_down(KEY_SPACE));
    EXPECT_TRUE(input_live_key_pressed(KEY_SPACE));
    EXPECT_TRUE(input_live_key_down(KEY_RIGHT));
    // And the other way round.
    td::set_key(KEY_SPACE, false);
    // The bit number depends on the key order, so moving Space within it means changing this
    // value.
    played.keys_down = 1ull << 36;  // Space, in the layer's order
    EXPECT_TRUE(input_key_down(KEY_SPACE));
    EXPECT_FALSE(input_live_key_down(KEY_SPACE));
}
