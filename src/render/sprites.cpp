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

    Rectangle src = {8.0f * a.frame, 8.0f * a.type, src_w, 8};
    const Texture2D sheet = from_atlas(_8_sprites, src);
    const Rectangle dst = {a.x, a.y - a.z, 32, 32};
    const Vector2 origin = {4, 16};

    if (a.look <= LOOK_FLASH && a.z == 0.0f) {
        const Vector2 at = {a.x + shadow_shift, a.y - 12};
        Rectangle from = {0, 0, static_cast<float>(shadow.width), static_cast<float>(shadow.height)};
        const Texture2D t = from_atlas(shadow, from);
        // From the atlas, through DrawTextureEx's own rectangles.
        if (t.id == shadow.id)
            DrawTextureEx(shadow, at, 0, 4.0f, Fade(WHITE, a.alpha));
        else
            DrawTexturePro(t, from, Rectangle{at.x, at.y, shadow.width * 4.0f, shadow.height * 4.0f}, Vector2{0, 0}, 0,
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
    if (a.look == LOOK_FLASH) {
        BeginBlendMode(BLEND_ADDITIVE);
        DrawTexturePro(sheet, src, dst, origin, a.rotation, Fade(YELLOW, a.alpha));
        EndBlendMode();
    } else {
        DrawTexturePro(sheet, src, dst, origin, a.rotation, Fade(WHITE, a.alpha));
    }

    // The bubble keeps upright and unmirrored whatever the body does.
    if (index == e_target && game_mode == 2) {
        Rectangle b = {0, 0, 64, 64};
        const Texture2D bt = from_atlas(bubble, b);
        DrawTexturePro(bt, b, Rectangle{a.x - 16, a.y - a.z - 120, 128, 128}, Vector2{0, 0}, 0, Fade(WHITE, a.alpha));
        Rectangle e = {33.0f * a.thought, 0, 32, 32};
        const Texture2D et = from_atlas(emoji, e);
        DrawTexturePro(et, e, Rectangle{a.x - 6, a.y - a.z - 110, 64, 64}, Vector2{0, 0}, 0, Fade(WHITE, a.alpha));
    }
}
