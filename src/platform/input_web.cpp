// The page's touch layer (web/touch.js) hands the game what a mouse and keyboard
// would: each call takes the path a real event takes (GLFW's callback into
// raylib, or raylib's own for the wheel), so the input layer above reads it as it
// reads the mouse. Anything the game never reads is dropped here, whoever called.
#include <cmath>

#include <GLFW/glfw3.h>
#include <emscripten.h>

#include "platform/input.h"

namespace {

// raylib's own callbacks, found by setting them again: raylib keeps them private.
struct Callbacks {
    GLFWwindow *window = nullptr;
    GLFWcursorposfun pointer = nullptr;
    GLFWmousebuttonfun button = nullptr;
    GLFWkeyfun key = nullptr;
};

const Callbacks &callbacks()
{
    static Callbacks found;
    if (found.window == nullptr) {
        GLFWwindow *window = glfwGetCurrentContext();
        if (window == nullptr) return found;  // no window yet: every call is dropped
        found.pointer = glfwSetCursorPosCallback(window, nullptr);
        glfwSetCursorPosCallback(window, found.pointer);
        found.button = glfwSetMouseButtonCallback(window, nullptr);
        glfwSetMouseButtonCallback(window, found.button);
        found.key = glfwSetKeyCallback(window, nullptr);
        glfwSetKeyCallback(window, found.key);
        found.window = window;
    }
    return found;
}

// The mouse from GLFW, in the drawing buffer's pixels, onto the logical screen.
double mouse_scale_x = 1, mouse_scale_y = 1;
void scaled_pointer(GLFWwindow *window, double x, double y)
{
    callbacks().pointer(window, x * mouse_scale_x, y * mouse_scale_y);
}

bool game_key(int key)
{
    for (int k : input_keys)
        if (k == key) return true;
    return false;
}

}  // namespace

void input_mouse_scale(double x, double y)
{
    // raylib's own callback is found before this one takes its place.
    const Callbacks &c = callbacks();
    if (c.pointer == nullptr) return;
    mouse_scale_x = x;
    mouse_scale_y = y;
    glfwSetCursorPosCallback(c.window, x == 1 && y == 1 ? c.pointer : scaled_pointer);
}

extern "C" {

// raylib's, for the browser (web/raylib-web.patch).
void VextormWheelStep(int step);

// A point on the canvas, in its own pixels.
EMSCRIPTEN_KEEPALIVE void vextorm_pointer(double x, double y)
{
    const Callbacks &c = callbacks();
    if (c.pointer == nullptr || !std::isfinite(x) || !std::isfinite(y)) return;
    c.pointer(c.window, x, y);
}

// MOUSE_LEFT_BUTTON or MOUSE_RIGHT_BUTTON, down or up.
EMSCRIPTEN_KEEPALIVE void vextorm_button(int button, int down)
{
    const Callbacks &c = callbacks();
    if (c.button == nullptr || (button != MOUSE_LEFT_BUTTON && button != MOUSE_RIGHT_BUTTON)) return;
    c.button(c.window, button, down != 0 ? GLFW_PRESS : GLFW_RELEASE, 0);
}

// One of the keys the game reads (raylib's code), down or up.
EMSCRIPTEN_KEEPALIVE void vextorm_key(int key, int down)
{
    const Callbacks &c = callbacks();
    if (c.key == nullptr || !game_key(key)) return;
    c.key(c.window, key, 0, down != 0 ? GLFW_PRESS : GLFW_RELEASE, 0);
}

// One whole wheel step: +1 zooms in, -1 out. A wheel's notch takes raylib's own
// way (web/raylib-web.patch), which GLFW no longer has.
EMSCRIPTEN_KEEPALIVE void vextorm_wheel(int step)
{
    if (step == 1 || step == -1) VextormWheelStep(step);
}

// The drag's hand-off to the pan for the frame to come (input_pan).
EMSCRIPTEN_KEEPALIVE void vextorm_pan(float x, float y) { input_feed_pan(Vector2{x, y}); }

}  // extern "C"
