// The two powers as drawn: a tall bolt, and a tornado of 32 swaying slices and a cap.
#include <cmath>

#include "game_state.h"
#include "render/render.h"

namespace {

constexpr int SLICES = 32;

bool drawable(int index) { return index >= 0 && index < MAX_ACTORS && actors[index].active; }

// Level i of the funnel; level 32 is the cap. Truncation toward zero throughout.
Rectangle tornado_level(const Actor &a, int i)
{
    const double phase = static_cast<double>(static_cast<float>(8 * i) + a.rotation);
    const int centre = static_cast<int>(std::sin(phase * rad_conv) * (2 * i) + static_cast<double>(a.x));
    const int half = 2 * (i + 10);
    const int top = static_cast<int>(a.y - static_cast<float>(8 * i));
    const int height = static_cast<int>(16 + 0.8 * i);
    return Rectangle{static_cast<float>(centre - half), static_cast<float>(top), static_cast<float>(2 * half),
                     static_cast<float>(height)};
}

// Whole degrees -10..+10; +10 only on the one draw of 2000.
float tilt() { return static_cast<float>(GetRandomValue(0, 2000) / 100 - 10); }

}  // namespace

void draw_bolt(int index)
{
    if (!drawable(index)) return;
    const Actor &a = actors[index];
    const float src_w = a.vx < 0 ? -40.0f : 40.0f;
    draw_picture(lightning, Rectangle{40.0f * a.frame, 0, src_w, 256}, Rectangle{a.x - 80, a.y - a.z - 1024, 160, 1024},
                 Vector2{0, 0}, a.rotation, Fade(WHITE, a.alpha));
}

namespace {

// A solid tornado's cap flickers; a fading one follows the fade.
float cap_alpha(const Actor &a)
{
    if (a.alpha >= 0.5f) return static_cast<float>(static_cast<float>(GetRandomValue(50, 100)) / 100.0);
    return a.alpha;
}

}  // namespace

void tornado_random_draws(int index)
{
    if (!drawable(index)) return;
    cap_alpha(actors[index]);
    for (int i = 0; i <= SLICES; i++) tilt();
}

void draw_tornado(int index)
{
    if (!drawable(index)) return;
    const Actor &a = actors[index];

    const float cap = cap_alpha(a);

    draw_picture(tornado_top, Rectangle{0, 0, 40, 16}, tornado_level(a, SLICES), Vector2{0, 0}, tilt(),
                 Fade(WHITE, cap));

    // Bottom first; every second slice mirrored.
    for (int i = 0; i < SLICES; i++) {
        const float src_w = (i % 2 == 0) ? 40.0f : -40.0f;
        draw_picture(tornado, Rectangle{0, 0, src_w, 16}, tornado_level(a, i), Vector2{0, 0}, tilt(),
                     Fade(WHITE, a.alpha));
    }
}
