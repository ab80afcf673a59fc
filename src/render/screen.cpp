// Composition of one frame: the world through the camera, the overlays of the
// phase, the ticker and the game's own cursor.
#include <cmath>

#include "game_state.h"
#include "platform/input.h"
#include "platform/sys.h"
#include "render/render.h"
#include "rules/rules.h"

namespace {

void map_mouse()
{
    mouse = input_pointer();
    // Uses the camera as it stands when the frame begins, the same one the world is drawn through
    // below, so the mapped point matches the picture.
    mouse_cam = GetScreenToWorld2D(mouse, camera);
}

void draw_title()
{
    draw_title_hud();

    const int x0 = 640 - title.width;
    const int y0 = 480 - title.height;
    static const Color glow[4] = {MAGENTA, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

    BeginBlendMode(BLEND_ADDITIVE);
    for (int i = 0; i < 4; i++) {
        // The four copies swing 4, 8, 12 and 16 pixels sideways and 7, 4, 1 and -2 up and down;
        // the negative factor sends the last one the opposite way.
        const float x = std::sin(t_angle[i]) * 4 * (i + 1) + x0;
        const float y = std::cos(360 - t_angle[i]) * (7 - 3 * i) + y0;
        DrawTextureEx(title, Vector2{x, y}, 0, 2.0f, Fade(glow[i], anims[0]));
    }
    EndBlendMode();

    for (int i = 0; i < 4; i++) {
        t_angle[i] = static_cast<float>(t_angle[i] + 0.15);
        // Keeps each angle at 0 or more and below 360, the range the replay reader demands of a
        // carried t_angle.
        if (t_angle[i] >= 360) t_angle[i] -= 360;
    }

    BeginBlendMode(BLEND_ALPHA);
    DrawTextureEx(title, Vector2{static_cast<float>(x0), static_cast<float>(y0)}, 0, 2.0f, Fade(WHITE, anims[0]));
    EndBlendMode();
}

void draw_tutorial()
{
    const int x0 = 640 - tutorial.width;
    const int y0 = 480 - tutorial.height;
    BeginBlendMode(BLEND_ALPHA);
    DrawTextureEx(tutorial, Vector2{static_cast<float>(x0), static_cast<float>(y0)}, 0, 2.0f,
                  Fade(WHITE, anims[1]));
    EndBlendMode();
}

}  // namespace

void render_frame(int mode)
{
    map_mouse();

    vid_begin_frame();
    // Where the ground covers every pixel, the clear would only be written over.
    const bool covered = ground_covers_screen();
    if (!covered) ClearBackground(BLACK);

    BeginMode2D(camera);
    draw_ground(covered);
    FR_merge_actors();
    EndMode2D();

    // From here on the camera is off, so positions are plain screen pixels. Later calls cover
    // earlier ones: the end screens lie over the world, the ticker over both.
    if (mode < 1) draw_title();
    if (mode == 1) draw_tutorial();
    if (game_over == 1) draw_summary();
    if (game_over == 2) draw_high_score();
    if (mode == 2) draw_top_hud();
    draw_bulletin();
    if (watching_replay) draw_replay_mark();

    // Drawn last so that nothing covers it.
    if (vid_cursor_shown()) DrawTextureV(cursor, mouse, WHITE);
    vid_end_frame();
}
