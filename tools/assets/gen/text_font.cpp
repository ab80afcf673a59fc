// raylib 3.5's LoadFontFromImage reads an image font like this: the colour of the
// top-left pixel run is the key; the first non-key pixel gives the border widths;
// a glyph's height is the run of non-key pixels down from there, its width the run
// of non-key pixels along its top row; rows of glyphs follow each other at
// height + border. baseSize is the first glyph's height. Key pixels are made
// transparent, so glyph cells must be transparent, never the key colour.
#include "assets.h"

namespace {
constexpr int kGlyph = 16;      // the 8 x 8 console glyphs doubled
constexpr int kPerRow = 16;
constexpr int kFirst = 32, kCount = 95;
const Rgba kKey = rgb(255, 0, 255);
}  // namespace

void make_text_font(const ConsoleFont& font, const std::string& gfx)
{
    int rows = (kCount + kPerRow - 1) / kPerRow;
    Canvas cv(1 + kPerRow * (kGlyph + 1), 1 + rows * (kGlyph + 1));
    cv.clear(kKey);
    for (int i = 0; i < kCount; i++) {
        char c = char(kFirst + i);
        int ox = 1 + (i % kPerRow) * (kGlyph + 1), oy = 1 + (i / kPerRow) * (kGlyph + 1);
        Canvas g(kGlyph, kGlyph);
        // A dark drop shadow one console pixel down and right keeps tinted text
        // readable over the bright city and the blue bar.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (font.on(c, x, y)) g.rect(2 * x + 2, 2 * y + 2, 2, 2, rgb(16, 12, 32, 230));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (font.on(c, x, y)) {
                    g.rect(2 * x, 2 * y, 2, 2, rgb(255, 255, 255));
                }
        for (int y = 0; y < kGlyph; y++)
            for (int x = 0; x < kGlyph; x++) cv.put(ox + x, oy + y, g.get(x, y));
    }
    save_or_die(cv, gfx + "/16x_bubble.png");
}
