// The pictures of the depth-ordered pass copied side by side into one texture at
// start-up. raylib sends one GL draw call per change of texture, and the pass
// alternates shadow and body actor after actor: from one texture it becomes one
// draw call between blend-mode switches. Each picture keeps its own pixels, and
// sampling is nearest, so every frame comes out the same.
#include "game_state.h"
#include "render/render.h"
#include "shell/asset_check.h"
#include "shell/sys.h"

Texture2D actor_atlas;

namespace {

struct Place {
    const Texture2D *texture;
    const char *file;
    int x, y;
};

// Emoji alone on the first row (it is long), the rest side by side on the second.
// The tornado's slices stay in their own pictures: stretched by uneven factors,
// some of their pixels fall exactly between two texels, and which one wins would
// change with the picture's place. They come in runs of 33, so that costs little.
Place places[] = {
    {&emoji, "gfx/foodage.png", 0, 0},       {&lightning, "gfx/lightning.png", 0, 0},
    {&_8_sprites, "gfx/actors.png", 0, 0},   {&bubble, "gfx/thought_bubble.png", 0, 0},
    {&shadow, "gfx/shadow.png", 0, 0},
};

}  // namespace

void build_actor_atlas()
{
    // Each picture sits inside a border of 1 pixel holding its opposite edges, as
    // raylib's repeat mode would read them: a sample that lands a hair past an
    // edge (a turned tornado slice) then finds the same colour as before.
    int width = emoji.width + 2, row = emoji.height + 2, x = 0, tallest = 0;
    for (Place &p : places) {
        if (p.texture->id == 0 || p.texture->width <= 0) return;  // a picture is missing: draw them apart
        if (p.texture == &emoji) {
            p.x = p.y = 1;
            continue;
        }
        p.x = x + 1;
        p.y = row + 1;
        x += p.texture->width + 2;
        if (p.texture->height + 2 > tallest) tallest = p.texture->height + 2;
    }
    if (x > width) width = x;
    Image atlas = GenImageColor(width, row + tallest, BLANK);
    Color *to = static_cast<Color *>(atlas.data);
    if (to == nullptr) return;
    for (const Place &p : places) {
        Image picture = load_checked_image(asset_path(p.file));
        ImageFormat(&picture, UNCOMPRESSED_R8G8B8A8);
        const Color *from = static_cast<const Color *>(picture.data);
        const int w = picture.width, h = picture.height;
        if (from == nullptr || w != p.texture->width || h != p.texture->height) {
            UnloadImage(picture);
            UnloadImage(atlas);
            return;
        }
        // Copied, not blended: half-transparent pixels (the shadow) stay exactly as drawn.
        for (int y = -1; y <= h; y++)
            for (int i = -1; i <= w; i++)
                to[(p.y + y) * width + p.x + i] = from[((y + h) % h) * w + (i + w) % w];
        UnloadImage(picture);
    }
    actor_atlas = LoadTextureFromImage(atlas);
    UnloadImage(atlas);
}

void release_actor_atlas()
{
    if (actor_atlas.id != 0) UnloadTexture(actor_atlas);
    actor_atlas = Texture2D{};
}

Texture2D from_atlas(const Texture2D &texture, Rectangle &source)
{
    if (actor_atlas.id == 0) return texture;
    for (const Place &p : places)
        if (p.texture == &texture) {
            source.x += static_cast<float>(p.x);
            source.y += static_cast<float>(p.y);
            return actor_atlas;
        }
    return texture;
}
