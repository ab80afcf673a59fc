// People: shadow, body from the 8 x 8 sheet shown four times enlarged, and the
// thought bubble of the one under the cursor.
#include "game_state.h"
#include "render/render.h"

void draw_actor(int index)
{
    if (index < 0 || index >= MAX_ACTORS || !actors[index].active) return;
    const Actor &a = actors[index];

    // Only a strictly negative velocity mirrors: -0.0 still faces right.
    const bool left = a.vx < 0;
    const float src_w = left ? -8.0f : 8.0f;
    const float shadow_shift = left ? -4.0f : 0.0f;

    const Rectangle src = {8.0f * a.frame, 8.0f * a.type, src_w, 8};
    const Rectangle dst = {a.x, a.y - a.z, 32, 32};
    const Vector2 origin = {4, 16};

    if (a.look <= LOOK_FLASH && a.z == 0.0f) {
        const Vector2 at = {a.x + shadow_shift, a.y - 12};
        if (!atlas_pass())
            DrawTextureEx(shadow, at, 0, 4.0f, Fade(WHITE, a.alpha));
        else  // DrawTextureEx's own rectangles
            draw_picture(shadow, Rectangle{0, 0, static_cast<float>(shadow.width), static_cast<float>(shadow.height)},
                         Rectangle{at.x, at.y, shadow.width * 4.0f, shadow.height * 4.0f}, Vector2{0, 0}, 0,
                         Fade(WHITE, a.alpha));
    }

    if (a.look == LOOK_TORNADO) {
        draw_tornado(index);
        return;
    }
    if (a.look == LOOK_BOLT) {
        draw_bolt(index);
        return;
    }
    if (a.look == LOOK_FLASH)
        draw_picture(_8_sprites, src, dst, origin, a.rotation, Fade(YELLOW, a.alpha), true);
    else
        draw_picture(_8_sprites, src, dst, origin, a.rotation, Fade(WHITE, a.alpha));

    // The bubble keeps upright and unmirrored whatever the body does.
    if (index == e_target && game_mode == 2) {
        draw_picture(bubble, Rectangle{0, 0, 64, 64}, Rectangle{a.x - 16, a.y - a.z - 120, 128, 128}, Vector2{0, 0}, 0,
                     Fade(WHITE, a.alpha));
        draw_picture(emoji, Rectangle{33.0f * a.thought, 0, 32, 32}, Rectangle{a.x - 6, a.y - a.z - 110, 64, 64},
                     Vector2{0, 0}, 0, Fade(WHITE, a.alpha));
    }
}
