// The ground: one picture of the whole city, drawn 7.5 times its size under
// everything else, and whether it covers the screen, which spares the frame its clear.
#include "game_state.h"
#include "render/render.h"
#include "rlgl.h"

namespace {

constexpr float ground_scale = 7.5f;
// GL's own numbers, the same in desktop GL and GLES 2.
constexpr int gl_zero = 0;
constexpr int gl_one = 1;
constexpr int gl_func_add = 0x8006;

}  // namespace

bool ground_covers_screen()
{
    // The end screens keep their clear, as every frame once did.
    if (game_over != 0 || ground.id == 0) return false;
    // The ground's corners on the screen (the camera never turns); every pixel
    // centre lies inside when its edges lie on or past the screen's.
    const float left = (0 - camera.target.x) * camera.zoom + camera.offset.x;
    const float top = (0 - camera.target.y) * camera.zoom + camera.offset.y;
    const float right = (static_cast<float>(ground.width) * ground_scale - camera.target.x) * camera.zoom + camera.offset.x;
    const float bottom =
        (static_cast<float>(ground.height) * ground_scale - camera.target.y) * camera.zoom + camera.offset.y;
    return camera.rotation == 0 && left <= 0 && top <= 0 && right >= static_cast<float>(screenWidth) &&
           bottom >= static_cast<float>(screenHeight);
}

void draw_ground(bool covers)
{
    if (!covers) {
        DrawTextureEx(ground, Vector2{0, 0}, 0, ground_scale, WHITE);
        return;
    }
    // The picture is opaque and written over what the last frame left: blended,
    // a software renderer would read every pixel beneath for nothing.
    rlSetBlendMode(gl_one, gl_zero, gl_func_add);
    BeginBlendMode(BLEND_CUSTOM);
    DrawTextureEx(ground, Vector2{0, 0}, 0, ground_scale, WHITE);
    EndBlendMode();
}
