// The depth-ordered pass drawn from the atlas, against the rules' own drawing of
// the same actors, on the double with made-up pictures of the game's sizes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_assets.h"
#include "test_support.h"

namespace {

struct Picture {
    const char *file;
    int width, height;
};
const Picture pictures[] = {
    {"gfx/actors.png", 64, 48},      {"gfx/shadow.png", 7, 8},      {"gfx/thought_bubble.png", 64, 64},
    {"gfx/foodage.png", 4058, 32},   {"gfx/lightning.png", 40, 256}, {"gfx/tornado.png", 40, 16},
    {"gfx/tornado_top.png", 40, 16},
};

// Made-up pixels, every alpha from 0 to 255 among them.
Color pattern(const std::string &file, int x, int y)
{
    unsigned int h = 2166136261u;
    for (char c : file) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h = (h ^ static_cast<unsigned int>(x)) * 16777619u;
    h = (h ^ static_cast<unsigned int>(y)) * 16777619u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return Color{static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h >> 16),
                 static_cast<unsigned char>(h >> 24)};
}

// The pass's pictures of the game's sizes, but the one left out.
const char *sized_pictures(const char *leave_out = nullptr)
{
    std::vector<td::FakePicture> out;
    for (const Picture &p : pictures) {
        if (leave_out && std::string(leave_out) == p.file) continue;
        td::FakePicture f{p.file, p.width, p.height, {}};
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) f.pixels.push_back(pattern(p.file, x, y));
        out.push_back(f);
    }
    return td::sized_asset_dir(out);
}

const Picture *picture_of(unsigned int texture)
{
    const std::string file = td::texture_file(texture);
    for (const Picture &p : pictures)
        if (file == p.file) return &p;
    return nullptr;
}

// Tornado tilts and flicker, the same on every run of the pass.
int next_random = 0;
int counting_random(int min, int max) { return min + (next_random++ * 7919) % (max - min + 1); }

class Atlas : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        td::load_from(sized_pictures(), load_assets);
        td::clear_records();
        td::random_source = counting_random;
    }
    void TearDown() override { release_actor_atlas(); }

    // One run of the pass: its records.
    std::vector<td::DrawCall> pass()
    {
        next_random = 0;
        td::clear_records();
        FR_merge_actors();
        return td::draws;
    }
};

Actor &put(int index, float x, float y, int look, float alpha)
{
    Actor &a = place_walker(index, x, y, 17);
    a.look = look;
    a.alpha = alpha;
    return a;
}

// Every kind of draw the pass makes: people both ways round, flashing on the
// ground and off it, tumbling, under the cursor with a thought, bolts both ways
// round, a solid and a fading tornado.
void stage()
{
    game_mode = 2;
    put(1, 200.5f, 300, LOOK_NORMAL, 1.0f).vx = 1.5f;
    Actor &target = put(2, 260, 320, LOOK_NORMAL, 0.8f);
    target.vx = -1;
    target.thought = 122;
    e_target = 2;
    Actor &flash = put(3, 230, 340, LOOK_FLASH, 0.4f);
    flash.state = STATE_TOSSED;
    flash.frame = 3;
    flash.rotation = 33;
    Actor &up = put(4, 240, 360, LOOK_FLASH, 0.9f);
    up.state = STATE_TOSSED;
    up.z = 5;
    up.type = 5;
    up.rotation = 181;
    put(5, 250, 380, LOOK_NORMAL, 0.3f).z = 2;
    for (int i = 6; i <= 9; i++) {
        Actor &a = put(i, 300.0f + 20 * i, 400.0f + 10 * i, i <= 7 ? LOOK_BOLT : LOOK_TORNADO, i % 2 ? 0.3f : 1.0f);
        a.frame = 0;
        a.vx = i == 6 ? -1.0f : 0.0f;
        a.rotation = i == 8 ? 90.0f : 0.0f;
    }
}

// A shadow drawn the rules' way, as the rectangles DrawTextureEx hands on.
td::DrawCall as_rectangles(td::DrawCall d, const Picture &p)
{
    if (d.kind != td::D_TEXTURE_EX) return d;
    d.src = Rectangle{0, 0, static_cast<float>(p.width), static_cast<float>(p.height)};
    d.dst = Rectangle{d.pos.x, d.pos.y, p.width * d.scale, p.height * d.scale};
    d.origin = Vector2{0, 0};
    return d;
}

std::vector<td::DrawCall> pictures_drawn(const std::vector<td::DrawCall> &draws)
{
    std::vector<td::DrawCall> out;
    for (const td::DrawCall &d : draws)
        if (d.kind == td::D_TEXTURE_PRO || d.kind == td::D_TEXTURE_EX) out.push_back(d);
    return out;
}

Color pixel_of(const Texture2D &atlas, int x, int y)
{
    const std::vector<Color> &pixels = *td::texture_pixels(atlas.id);
    return pixels[static_cast<size_t>(y) * atlas.width + x];
}
Color atlas_pixel(int x, int y) { return pixel_of(actor_atlas, x, y); }

bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

TEST_F(Atlas, EveryDrawOfThePassIsTheRulesDrawFromThePicturesPlace)
{
    ASSERT_NE(actor_atlas.id, 0u);
    stage();
    const std::vector<td::DrawCall> atlas = pictures_drawn(pass());
    const std::vector<float> places = td::uniform("places"), tints = td::uniform("tints");
    const Texture2D built = actor_atlas;
    release_actor_atlas();
    const std::vector<td::DrawCall> rules = pictures_drawn(pass());
    ASSERT_EQ(atlas.size(), rules.size());
    ASSERT_GT(atlas.size(), 70u);  // both tornadoes' 33 pieces among them

    for (size_t n = 0; n < atlas.size(); n++) {
        SCOPED_TRACE("draw " + std::to_string(n));
        const td::DrawCall &a = atlas[n];
        const Picture *p = picture_of(rules[n].texture);
        ASSERT_NE(p, nullptr);
        const td::DrawCall r = as_rectangles(rules[n], *p);
        EXPECT_EQ(a.kind, td::D_TEXTURE_PRO);
        EXPECT_EQ(a.texture, built.id);
        EXPECT_EQ(a.blend, BLEND_CUSTOM);
        EXPECT_NE(a.shader, 0u);
        // The same rectangles, in the picture's own coordinates.
        EXPECT_EQ(a.src.x, r.src.x);
        EXPECT_EQ(a.src.y, r.src.y);
        EXPECT_EQ(a.src.width, r.src.width);
        EXPECT_EQ(a.src.height, r.src.height);
        EXPECT_EQ(a.dst.x, r.dst.x);
        EXPECT_EQ(a.dst.y, r.dst.y);
        EXPECT_EQ(a.dst.width, r.dst.width);
        EXPECT_EQ(a.dst.height, r.dst.height);
        EXPECT_EQ(a.origin.x, r.origin.x);
        EXPECT_EQ(a.origin.y, r.origin.y);
        EXPECT_EQ(a.rotation, r.rotation);
        // Its code: the tint's alpha, its colour, added or not.
        EXPECT_EQ(a.color.r, r.color.a);
        ASSERT_LT(a.color.b * 3u + 2, tints.size());
        EXPECT_EQ(tints[a.color.b * 3 + 0], r.color.r / 255.0f);
        EXPECT_EQ(tints[a.color.b * 3 + 1], r.color.g / 255.0f);
        EXPECT_EQ(tints[a.color.b * 3 + 2], r.color.b / 255.0f);
        EXPECT_EQ(a.color.a == 0, r.blend == BLEND_ADDITIVE);
        // Its place: the picture's size, and there every texel of the source.
        ASSERT_LT(a.color.g * 4u + 3, places.size());
        const int x0 = static_cast<int>(places[a.color.g * 4]), y0 = static_cast<int>(places[a.color.g * 4 + 1]);
        EXPECT_EQ(places[a.color.g * 4 + 2], static_cast<float>(p->width));
        EXPECT_EQ(places[a.color.g * 4 + 3], static_cast<float>(p->height));
        const int sx = static_cast<int>(r.src.x), sy = static_cast<int>(r.src.y);
        const int sw = std::abs(static_cast<int>(r.src.width)), sh = static_cast<int>(r.src.height);
        int wrong = 0;
        for (int j = sy; j < sy + sh; j++)
            for (int i = sx; i < sx + sw; i++) wrong += !same(pixel_of(built, x0 + i, y0 + j), pattern(p->file, i, j));
        EXPECT_EQ(wrong, 0) << p->file;
    }
}

TEST_F(Atlas, EachPictureLiesWholeInItsPlaceBorderedByItsOppositeEdges)
{
    ASSERT_NE(actor_atlas.id, 0u);
    const std::vector<float> places = td::uniform("places");
    int checked = 0;
    for (size_t k = 0; k + 3 < places.size(); k += 4) {
        const int x0 = static_cast<int>(places[k]), y0 = static_cast<int>(places[k + 1]);
        const int w = static_cast<int>(places[k + 2]), h = static_cast<int>(places[k + 3]);
        const Picture *p = nullptr;
        for (const Picture &q : pictures)
            if (same(atlas_pixel(x0, y0), pattern(q.file, 0, 0)) && q.width == w && q.height == h) p = &q;
        ASSERT_NE(p, nullptr) << "place " << k / 4;
        SCOPED_TRACE(p->file);
        // Every texel where the shader reads it, so every source rectangle of the picture.
        int wrong = 0;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) wrong += !same(atlas_pixel(x0 + i, y0 + j), pattern(p->file, i, j));
        EXPECT_EQ(wrong, 0);
        // As the picture's own texture repeats: column -1 is column w - 1, and so on.
        for (int j = -1; j <= h; j++) {
            EXPECT_TRUE(same(atlas_pixel(x0 - 1, y0 + j), pattern(p->file, w - 1, (j + h) % h))) << j;
            EXPECT_TRUE(same(atlas_pixel(x0 + w, y0 + j), pattern(p->file, 0, (j + h) % h))) << j;
        }
        for (int i = 0; i < w; i++) {
            EXPECT_TRUE(same(atlas_pixel(x0 + i, y0 - 1), pattern(p->file, i, h - 1))) << i;
            EXPECT_TRUE(same(atlas_pixel(x0 + i, y0 + h), pattern(p->file, i, 0))) << i;
        }
        checked++;
    }
    EXPECT_EQ(checked, 7);
}

TEST_F(Atlas, ThePassIsOneBlendStateAndOneShader)
{
    stage();
    const std::vector<td::DrawCall> draws = pass();
    ASSERT_GE(draws.size(), 4u);
    EXPECT_EQ(draws[0].kind, td::D_BEGIN_BLEND);
    EXPECT_EQ(draws[0].blend, BLEND_CUSTOM);
    EXPECT_EQ(draws[1].kind, td::D_BEGIN_SHADER);
    EXPECT_EQ(draws[draws.size() - 2].kind, td::D_END_SHADER);
    EXPECT_EQ(draws.back().kind, td::D_END_BLEND);
    for (size_t n = 2; n + 2 < draws.size(); n++) {
        EXPECT_EQ(draws[n].kind, td::D_TEXTURE_PRO) << n;
        EXPECT_EQ(draws[n].texture, actor_atlas.id) << n;
    }
    // Premultiplied alpha: source times one, destination times one minus source alpha, added.
    EXPECT_EQ(td::blend_src, 1);
    EXPECT_EQ(td::blend_dst, 0x0303);
    EXPECT_EQ(td::blend_equation, 0x8006);
}

TEST_F(Atlas, ATintOutsideThePaletteLeavesThePassForItsDraw)
{
    const Color red = RED;
    begin_atlas_blend();
    td::clear_records();
    draw_picture(_8_sprites, Rectangle{8, 0, 8, 8}, Rectangle{10, 20, 32, 32}, Vector2{4, 16}, 0, red);
    std::vector<td::DrawKind> kinds;
    for (const td::DrawCall &d : td::draws) kinds.push_back(d.kind);
    const std::vector<td::DrawKind> expected = {td::D_END_SHADER, td::D_END_BLEND, td::D_TEXTURE_PRO,
                                                td::D_BEGIN_BLEND, td::D_BEGIN_SHADER};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(td::draws[2].texture, _8_sprites.id);
    EXPECT_EQ(td::draws[2].blend, BLEND_ALPHA);
    EXPECT_EQ(td::draws[2].color.g, red.g);
    EXPECT_TRUE(atlas_pass());
    end_atlas_blend();
    EXPECT_FALSE(atlas_pass());
}

TEST_F(Atlas, WithoutEveryPictureOrItsShaderTheRulesDrawThePass)
{
    struct Case {
        const char *what;
        const char *missing;   // a picture of the pass left as the double's 1 x 1 stand-in, textured 0 x 0
        const char *taller;    // a picture whose texture is one row taller than the file
        bool shader_fails;
    };
    const Case cases[] = {
        {"a picture missing", "gfx/shadow.png", nullptr, false},
        {"a picture not the size of its texture", nullptr, "gfx/tornado.png", false},
        {"the shader not building", nullptr, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        release_actor_atlas();
        td::reset(1);
        const char *dir = sized_pictures(c.missing);
        for (const Picture &p : pictures)
            if (c.taller && std::string(c.taller) == p.file) td::texture_size(p.file, p.width, p.height + 1);
        td::shader_fails = c.shader_fails;
        td::load_from(dir, load_assets);
        EXPECT_EQ(actor_atlas.id, 0u);
        std::memset(actors, 0, sizeof actors);
        stage();
        const std::vector<td::DrawCall> draws = pass();
        int added = 0, shadows = 0;
        for (const td::DrawCall &d : draws) {
            EXPECT_NE(d.blend, BLEND_CUSTOM);
            EXPECT_EQ(d.shader, 0u);
            added += d.kind == td::D_BEGIN_BLEND && d.blend == BLEND_ADDITIVE;
            shadows += d.kind == td::D_TEXTURE_EX;
        }
        EXPECT_EQ(added, 2);  // each flash in its own additive mode
        EXPECT_EQ(shadows, 3);  // through DrawTextureEx
    }
}
