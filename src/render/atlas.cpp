// The depth-ordered pass as one batch in one blend state. raylib sends one GL
// draw call per change of texture and flushes its batch at every change of blend
// mode; on a software renderer each flush costs tens of microseconds, and every
// flashing actor used to make two. So the pass's pictures are copied side by
// side into one texture at start-up, and a small shader draws from it in
// premultiplied-alpha blending (source factor one, destination factor one minus
// source alpha), where an ordinary draw and an additive one (alpha zero) share
// the same factors.
//
// The shader reproduces the drawing the rules describe, not just its look:
// - The texture coordinates are the picture's own, as DrawTexturePro computes
//   them for the picture's own texture, and the shader picks the texel as the
//   sampler would have there (nearest, repeating): stretched by uneven factors,
//   some pixels fall exactly between two texels, and only the same sums choose
//   the same one.
// - The colour and alpha are rounded to 8 bits before they are multiplied, as
//   the blender rounds what it is given.
#include <cstdio>

#include "game_state.h"
#include "platform/asset_check.h"
#include "platform/sys.h"
#include "render/render.h"
#include "rlgl.h"

Texture2D actor_atlas;

namespace {

// GL's own numbers, the same in desktop GL and GLES 2.
constexpr int gl_one = 1;
constexpr int gl_one_minus_src_alpha = 0x0303;
constexpr int gl_func_add = 0x8006;

struct Place {
    const Texture2D *texture;
    const char *file;
    int x, y;  // where it lies in the atlas
};

// Emoji alone on the first row (it is long), the rest side by side on the second.
Place places[] = {
    {&emoji, "gfx/foodage.png", 0, 0},        {&lightning, "gfx/lightning.png", 0, 0},
    {&_8_sprites, "gfx/actors.png", 0, 0},    {&bubble, "gfx/thought_bubble.png", 0, 0},
    {&tornado, "gfx/tornado.png", 0, 0},      {&tornado_top, "gfx/tornado_top.png", 0, 0},
    {&shadow, "gfx/shadow.png", 0, 0},
};
constexpr int place_count = sizeof places / sizeof places[0];

// The tints the pass draws with, by their colour; any alpha.
const Color palette[] = {WHITE, YELLOW};
constexpr int palette_count = sizeof palette / sizeof palette[0];

Shader shader;
bool in_pass = false;

// The two GLSL forms differ only in these words; the bodies are the same.
struct Glsl {
    const char *vertex, *fragment;
};
const Glsl glsl_330 = {"#version 330\n"
                       "#define IN in\n"
                       "#define OUT out\n",
                       "#version 330\n"
                       "#define IN in\n"
                       "#define TEXTURE texture\n"
                       "#define OUT_COLOUR finalColor\n"
                       "out vec4 finalColor;\n"};
const Glsl glsl_100 = {"#version 100\n"
                       "#define IN attribute\n"
                       "#define OUT varying\n",
                       "#version 100\n"
                       "precision highp float;\n"
                       "precision highp sampler2D;\n"
                       "#define IN varying\n"
                       "#define TEXTURE texture2D\n"
                       "#define OUT_COLOUR gl_FragColor\n"};
// The vertex shader is raylib's own but for what it reads from the draw's code
// (see atlas_code), once a corner: the picture's place and the tint.
const char *vertex_body = R"(
IN vec3 vertexPosition;
IN vec2 vertexTexCoord;
IN vec4 vertexColor;
OUT vec2 fragTexCoord;
OUT vec4 fragTint;
OUT vec4 fragPlace;
OUT float fragKeep;
uniform mat4 mvp;
uniform vec4 places[PLACES];
uniform vec3 tints[TINTS];
void main()
{
    vec4 code = floor(vertexColor * 255.0 + 0.5);
    fragPlace = places[int(code.g)];
    fragTint = vec4(tints[int(code.b)], vertexColor.r);
    fragKeep = code.a == 0.0 ? 0.0 : 1.0;
    fragTexCoord = vertexTexCoord;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";
// The texel the picture's own texture would give (nearest; one a hair past an
// edge lands in the border, which holds the opposite edge as repeating would);
// then the colour and the alpha to 8 bits, as the blender takes them, and their
// product as it would make it.
const char *shader_body = R"(
IN vec2 fragTexCoord;
IN vec4 fragTint;
IN vec4 fragPlace;
IN float fragKeep;
uniform sampler2D texture0;
uniform vec2 texel_size;
void main()
{
    vec2 at = floor(fragTexCoord * fragPlace.zw) + fragPlace.xy + 0.5;
    vec4 texel = TEXTURE(texture0, at * texel_size);
    vec3 colour = floor(texel.rgb * fragTint.rgb * 255.0 + 0.5);
    float alpha = floor(texel.a * fragTint.a * 255.0 + 0.5);
    OUT_COLOUR = vec4(colour * (alpha / 65025.0), alpha / 255.0 * fragKeep);
}
)";

int place_of(const Texture2D &texture)
{
    for (int k = 0; k < place_count; k++)
        if (places[k].texture == &texture) return k;
    return -1;
}

int palette_of(Color tint)
{
    for (int k = 0; k < palette_count; k++)
        if (palette[k].r == tint.r && palette[k].g == tint.g && palette[k].b == tint.b) return k;
    return -1;
}

bool load_shader()
{
    const Glsl &glsl = vid_gles() ? glsl_100 : glsl_330;
    static char vertex[2048], fragment[2048];
    std::snprintf(vertex, sizeof vertex, "%s#define PLACES %d\n#define TINTS %d\n%s", glsl.vertex, place_count,
                  palette_count, vertex_body);
    std::snprintf(fragment, sizeof fragment, "%s%s", glsl.fragment, shader_body);
    shader = LoadShaderCode(vertex, fragment);
    // raylib hands back its default shader when ours does not build.
    if (shader.id == 0 || shader.id == GetShaderDefault().id) return false;
    float at[place_count][4], tints[palette_count][3];
    for (int k = 0; k < place_count; k++) {
        const Place &p = places[k];
        at[k][0] = static_cast<float>(p.x);
        at[k][1] = static_cast<float>(p.y);
        at[k][2] = static_cast<float>(p.texture->width);
        at[k][3] = static_cast<float>(p.texture->height);
    }
    for (int k = 0; k < palette_count; k++) {
        tints[k][0] = palette[k].r / 255.0f;
        tints[k][1] = palette[k].g / 255.0f;
        tints[k][2] = palette[k].b / 255.0f;
    }
    const float size[2] = {1.0f / static_cast<float>(actor_atlas.width), 1.0f / static_cast<float>(actor_atlas.height)};
    SetShaderValueV(shader, GetShaderLocation(shader, "places"), at, UNIFORM_VEC4, place_count);
    SetShaderValueV(shader, GetShaderLocation(shader, "tints"), tints, UNIFORM_VEC3, palette_count);
    SetShaderValueV(shader, GetShaderLocation(shader, "texel_size"), size, UNIFORM_VEC2, 1);
    return true;
}

}  // namespace

void build_actor_atlas()
{
    // Each picture sits inside a border of 1 pixel holding its opposite edges.
    int width = 0, row = 0, x = 0, tallest = 0;
    for (Place &p : places) {
        if (p.texture->id == 0 || p.texture->width <= 0 || p.texture->height <= 0) return;  // missing: draw them apart
        if (p.texture == &emoji) {
            p.x = p.y = 1;
            width = p.texture->width + 2;
            row = p.texture->height + 2;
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
    if (to == nullptr || atlas.width != width || atlas.height != row + tallest) {
        UnloadImage(atlas);
        return;
    }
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
        for (int y = -1; y <= h; y++)
            for (int i = -1; i <= w; i++) to[(p.y + y) * width + p.x + i] = from[((y + h) % h) * w + (i + w) % w];
        UnloadImage(picture);
    }
    actor_atlas = LoadTextureFromImage(atlas);
    UnloadImage(atlas);
    if (actor_atlas.id != 0 && !load_shader()) release_actor_atlas();
}

void release_actor_atlas()
{
    if (shader.id != 0 && shader.id != GetShaderDefault().id) UnloadShader(shader);
    shader = Shader{};
    if (actor_atlas.id != 0) UnloadTexture(actor_atlas);
    actor_atlas = Texture2D{};
}

Color atlas_code(int place, int tint, unsigned char alpha, bool additive)
{
    return Color{alpha, static_cast<unsigned char>(place), static_cast<unsigned char>(tint),
                 static_cast<unsigned char>(additive ? 0 : 255)};
}

void draw_picture(const Texture2D &texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                  Color tint, bool additive)
{
    const int place = place_of(texture), colour = palette_of(tint);
    if (in_pass && place >= 0 && colour >= 0) {
        // The atlas under the picture's own size: the picture's own texture coordinates.
        Texture2D t = actor_atlas;
        t.width = texture.width;
        t.height = texture.height;
        DrawTexturePro(t, source, dest, origin, rotation, atlas_code(place, colour, tint.a, additive));
        return;
    }
    const bool resume = in_pass;
    if (resume) end_atlas_blend();
    if (additive) BeginBlendMode(BLEND_ADDITIVE);
    DrawTexturePro(texture, source, dest, origin, rotation, tint);
    if (additive) EndBlendMode();
    if (resume) begin_atlas_blend();
}

bool atlas_pass() { return in_pass; }

void begin_atlas_blend()
{
    if (actor_atlas.id == 0 || in_pass) return;
    rlSetBlendMode(gl_one, gl_one_minus_src_alpha, gl_func_add);
    BeginBlendMode(BLEND_CUSTOM);
    BeginShaderMode(shader);
    in_pass = true;
}

void end_atlas_blend()
{
    if (!in_pass) return;
    EndShaderMode();
    EndBlendMode();
    in_pass = false;
}
