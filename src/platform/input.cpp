// The input layer: raylib's answers live, a replay's frames in playback.
#include "platform/input.h"

#include <cmath>

#include "game_state.h"
#include "platform/sys.h"

// The format's table holds raylib's codes as numbers, below raylib.
static_assert(input_keys[0] == KEY_A && input_keys[25] == KEY_Z && input_keys[26] == KEY_ZERO &&
                  input_keys[35] == KEY_NINE && input_keys[36] == KEY_SPACE && input_keys[37] == KEY_RIGHT &&
                  input_keys[38] == KEY_LEFT && input_keys[39] == KEY_UP && input_keys[40] == KEY_DOWN &&
                  input_keys[41] == KEY_LEFT_SHIFT && input_keys[42] == KEY_RIGHT_SHIFT,
              "the replay format's key codes are raylib's");
static_assert(screenWidth == replay_screen_width && screenHeight == replay_screen_height,
              "a replay's pointer is on the logical screen");

const InputFrame *input_playback = nullptr;

namespace {

bool live_panning = false;
Vector2 live_pan = {0, 0};
// The buttons whose press began off the picture (on a black bar, or outside a
// window of the logical screen's size while another button drags): no press and
// no hold for the game until they are released (bit 0 left, bit 1 right).
unsigned on_bar = 0;
// The pointer the game read at the last poll was off the picture: a strike lands
// where the pointer was the frame before, so a press then is dropped too.
bool read_off_before = false;

// Only a window of exactly the logical screen's size maps the pointer as the
// rules give it; any other has the picture scaled between bars.
bool scaled_window() { return GetScreenWidth() != screenWidth || GetScreenHeight() != screenHeight; }

// The pointer mapped from the window onto the logical screen, where it may lie
// off the picture.
Vector2 mapped_pointer()
{
    Vector2 p = GetMousePosition();
    const ScreenFit fit = fit_screen(GetScreenWidth(), GetScreenHeight());
    p.x = (p.x - fit.x) / fit.scale;
    p.y = (p.y - fit.y) / fit.scale;
    return p;
}

// A coordinate off the picture held to its first or last pixel; one on it kept as it is.
float held_to(float v, int size) { return v < 0 ? 0 : v >= static_cast<float>(size) ? static_cast<float>(size - 1) : v; }

// The bit of a key in a frame's key states; -1 for a key the game never reads.
int key_bit(int key)
{
    // Letters and digits are raylib's ASCII codes, so most keys need no search.
    if (key >= KEY_A && key <= KEY_Z) return key - KEY_A;
    if (key >= KEY_ZERO && key <= KEY_NINE) return 26 + key - KEY_ZERO;
    for (int i = 36; i < input_key_count; i++)
        if (input_keys[i] == key) return i;
    return -1;
}

unsigned button_bit(int button)
{
    if (button == MOUSE_LEFT_BUTTON) return 1u;
    if (button == MOUSE_RIGHT_BUTTON) return 2u;
    return 0u;
}

// The camera's friction only brings whole speeds to rest, and a speed that is not
// a number would never leave the camera: the page's hand-off is made safe here.
float whole_pixels(float v)
{
    constexpr float most = 4096.0f;  // more than the city is wide
    if (std::isnan(v)) return 0.0f;
    return std::trunc(std::fmax(-most, std::fmin(most, v)));
}

bool bit_of(unsigned long long bits, int key)
{
    const int bit = key_bit(key);
    return bit >= 0 && ((bits >> bit) & 1u) != 0;
}

}  // namespace

bool input_key_down(int key)
{
    if (input_playback != nullptr) return bit_of(input_playback->keys_down, key);
    return IsKeyDown(key);
}

bool input_key_pressed(int key)
{
    if (input_playback != nullptr) return bit_of(input_playback->keys_pressed, key);
    return IsKeyPressed(key);
}

bool input_live_key_down(int key) { return IsKeyDown(key); }

bool input_live_key_pressed(int key) { return IsKeyPressed(key); }

bool input_button_down(int button)
{
    if (input_playback != nullptr) return (input_playback->buttons_down & button_bit(button)) != 0;
    return IsMouseButtonDown(button) && (on_bar & button_bit(button)) == 0;
}

bool input_button_pressed(int button)
{
    if (input_playback != nullptr) return (input_playback->buttons_pressed & button_bit(button)) != 0;
    return IsMouseButtonPressed(button) && (on_bar & button_bit(button)) == 0;
}

int input_wheel()
{
    if (input_playback != nullptr) return input_playback->wheel;
    // Several notches in one frame still make one step.
    const int w = static_cast<int>(GetMouseWheelMove());
    return w > 0 ? 1 : w < 0 ? -1 : 0;
}

Vector2 input_pointer()
{
    if (input_playback != nullptr) return Vector2{input_playback->pointer.x, input_playback->pointer.y};
    Vector2 p = mapped_pointer();
    // Over a bar the cursor stays at the picture's edge, and so does the aim.
    if (scaled_window()) {
        p.x = held_to(p.x, screenWidth);
        p.y = held_to(p.y, screenHeight);
    }
    return p;
}

void input_filter_bars()
{
    const Vector2 p = mapped_pointer();
    const bool off_picture = p.x < 0 || p.y < 0 || p.x >= screenWidth || p.y >= screenHeight;
    for (int b = 0; b < 2; b++) {
        const int button = b == 0 ? MOUSE_LEFT_BUTTON : MOUSE_RIGHT_BUTTON;
        const unsigned bit = button_bit(button);
        if (IsMouseButtonPressed(button) && (off_picture || read_off_before)) on_bar |= bit;
        if (!IsMouseButtonDown(button)) on_bar &= ~bit;
    }
    // A scaled window holds what the game reads to the picture's edges.
    read_off_before = off_picture && !scaled_window();
}

bool input_pan(Vector2 *hand_off)
{
    const bool panning = input_playback != nullptr ? input_playback->panning : live_panning;
    if (panning && hand_off != nullptr)
        *hand_off = input_playback != nullptr ? Vector2{input_playback->pan.x, input_playback->pan.y} : live_pan;
    return panning;
}

void input_sample(InputFrame *frame)
{
    *frame = InputFrame{};
    const Vector2 pointer = input_pointer();
    frame->pointer = ReplayVec2{pointer.x, pointer.y};
    for (int b = 0; b < 2; b++) {
        const int button = b == 0 ? MOUSE_LEFT_BUTTON : MOUSE_RIGHT_BUTTON;
        if (input_button_down(button)) frame->buttons_down |= static_cast<unsigned char>(1u << b);
        if (input_button_pressed(button)) frame->buttons_pressed |= static_cast<unsigned char>(1u << b);
    }
    frame->wheel = static_cast<signed char>(input_wheel());
    Vector2 pan = {0, 0};
    frame->panning = input_pan(&pan);
    frame->pan = ReplayVec2{pan.x, pan.y};
    for (int i = 0; i < input_key_count; i++) {
        if (input_key_down(input_keys[i])) frame->keys_down |= 1ull << i;
        if (input_key_pressed(input_keys[i])) frame->keys_pressed |= 1ull << i;
    }
}

void input_feed_pan(Vector2 hand_off)
{
    live_panning = true;
    live_pan = Vector2{whole_pixels(hand_off.x), whole_pixels(hand_off.y)};
}

void input_clear_pan()
{
    live_panning = false;
    live_pan = Vector2{0, 0};
}
