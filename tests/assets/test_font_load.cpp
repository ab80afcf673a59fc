// The font goes through raylib 3.5's own LoadFont, exactly as the game loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "asset_run.h"
#include "platform/asset_check.h"
#include "raylib.h"

TEST(FontLoad, RaylibReads95GlyphsOfBase16)
{
    std::string dir = generate_assets();
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_WINDOW_HIDDEN);
    InitWindow(64, 64, "font check");
    ASSERT_TRUE(IsWindowReady());
    Font f = LoadFont((dir + "/gfx/16x_bubble.png").c_str());

    // a failed load falls back to raylib's default font, which has 224 glyphs of base 10
    EXPECT_EQ(f.charsCount, 95);
    EXPECT_EQ(f.baseSize, 16);
    for (int i = 0; i < f.charsCount && i < 95; i++) {
        EXPECT_EQ(f.chars[i].value, 32 + i);
        EXPECT_EQ(f.recs[i].width, 16) << "glyph " << 32 + i;
        EXPECT_EQ(f.recs[i].height, 16) << "glyph " << 32 + i;
    }
    // the game centres texts by measuring them: monospace 16, plus the spacing
    Vector2 m = MeasureTextEx(f, "00001234", 32, 1);
    EXPECT_FLOAT_EQ(m.x, 8 * 32 + 7);
    EXPECT_FLOAT_EQ(m.y, 32);

    // a letter has ink, a space has none, and no magenta key is left in a glyph
    auto ink = [&](char c) {
        const Image& img = f.chars[c - 32].image;
        Color* px = LoadImageColors(img);
        int n = 0, key = 0;
        for (int i = 0; i < img.width * img.height; i++) {
            if (px[i].a > 0) n++;
            if (px[i].r == 255 && px[i].g == 0 && px[i].b == 255 && px[i].a == 255) key++;
        }
        UnloadImageColors(px);
        EXPECT_EQ(key, 0) << "glyph " << c;
        return n;
    };
    EXPECT_EQ(ink(' '), 0);
    for (char c : std::string("AZaz09!:[]")) EXPECT_GT(ink(c), 20) << "glyph " << c;

    // The game's checked loading makes the very font raylib's LoadFont makes.
    Font checked = load_checked_font((dir + "/gfx/16x_bubble.png").c_str());
    ASSERT_EQ(checked.charsCount, f.charsCount);
    EXPECT_EQ(checked.baseSize, f.baseSize);
    EXPECT_EQ(checked.texture.width, f.texture.width);
    EXPECT_EQ(checked.texture.height, f.texture.height);
    for (int i = 0; i < f.charsCount; i++) {
        EXPECT_EQ(checked.chars[i].value, f.chars[i].value);
        EXPECT_EQ(std::memcmp(&checked.recs[i], &f.recs[i], sizeof(Rectangle)), 0) << "glyph " << 32 + i;
        const Image& a = checked.chars[i].image;
        const Image& b = f.chars[i].image;
        ASSERT_EQ(a.width * a.height, b.width * b.height);
        EXPECT_EQ(std::memcmp(a.data, b.data, size_t(GetPixelDataSize(a.width, a.height, a.format))), 0)
            << "glyph " << 32 + i;
    }
    UnloadFont(checked);

    UnloadFont(f);
    CloseWindow();
    std::system(("rm -rf '" + dir + "'").c_str());
}
