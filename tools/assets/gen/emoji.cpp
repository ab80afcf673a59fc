/*
 * Turns one code point of a bitmap colour font into a square Canvas, with FreeType decoding the
 * glyph and a box filter here resizing it. The constructor opens the font and selects the strike
 * that render loads from; library and face then live in Impl until the destructor. render copies
 * the glyph to floats, finds its visible box and averages the source pixels under each output
 * pixel. It ends the program when there is no colour glyph, so has is the way to ask first.
 */
#include "emoji.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct EmojiFont::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

EmojiFont::EmojiFont(const std::string& path) : impl_(new Impl)
{
    if (FT_Init_FreeType(&impl_->lib) || FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face)) {
        std::fprintf(stderr, "cannot open emoji font %s\n", path.c_str());
        std::exit(1);
    }
    // A bitmap-only colour font: its one strike has to be selected by index.
    if (impl_->face->num_fixed_sizes < 1 || FT_Select_Size(impl_->face, 0)) {
        std::fprintf(stderr, "%s has no bitmap strike\n", path.c_str());
        std::exit(1);
    }
}

EmojiFont::~EmojiFont()
{
    // FT_Done_FreeType also frees the faces opened from the library, so the face has to go first.
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->lib);
    delete impl_;
}

bool EmojiFont::has(uint32_t cp) const { return FT_Get_Char_Index(impl_->face, cp) != 0; }

Canvas EmojiFont::render(uint32_t cp, int size) const
{
    FT_Face f = impl_->face;
    FT_UInt gi = FT_Get_Char_Index(f, cp);
    // Index 0 means the font has no such glyph. The pixel mode matters because the loop below
    // reads four bytes per pixel.
    if (!gi || FT_Load_Glyph(f, gi, FT_LOAD_COLOR) || f->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) {
        std::fprintf(stderr, "emoji U+%04X cannot be rendered in colour\n", cp);
        std::exit(1);
    }
    const FT_Bitmap& bm = f->glyph->bitmap;
    int bw = int(bm.width), bh = int(bm.rows);
    // premultiplied BGRA -> premultiplied float RGBA
    std::vector<float> src(size_t(bw) * bh * 4);
    int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
    for (int y = 0; y < bh; y++) {
        const unsigned char* row = bm.buffer + y * bm.pitch;
        for (int x = 0; x < bw; x++) {
            float* p = &src[(size_t(y) * bw + x) * 4];
            p[0] = row[4 * x + 2] / 255.0f;
            p[1] = row[4 * x + 1] / 255.0f;
            p[2] = row[4 * x + 0] / 255.0f;
            p[3] = row[4 * x + 3] / 255.0f;
            // Alpha of 8 or less does not widen the box, so a faint fringe cannot make the picture
            // smaller.
            if (row[4 * x + 3] > 8) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    Canvas out(size, size);
    if (x1 < 0) return out;
    float cw = float(x1 - x0 + 1), ch = float(y1 - y0 + 1);
    // The longer side fills the cell: a 128 x 100 box at size 32 gives scale 4 and leaves 3.5
    // empty rows above and below.
    float scale = std::max(cw, ch) / size;  // source pixels per output pixel
    // centre the cropped box in the cell
    float ox = x0 + cw / 2 - scale * size / 2, oy = y0 + ch / 2 - scale * size / 2;
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            // exact box filter: every source pixel weighted by its overlap
            float sx0 = ox + i * scale, sx1 = sx0 + scale, sy0 = oy + j * scale, sy1 = sy0 + scale;
            float acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (int y = int(std::floor(sy0)); y < int(std::ceil(sy1)); y++) {
                float wy = std::min(sy1, float(y + 1)) - std::max(sy0, float(y));
                if (wy <= 0) continue;
                for (int x = int(std::floor(sx0)); x < int(std::ceil(sx1)); x++) {
                    float wx = std::min(sx1, float(x + 1)) - std::max(sx0, float(x));
                    if (wx <= 0) continue;
                    float w = wx * wy;
                    // Counted before the bounds check, so area outside the bitmap weighs in as
                    // transparent.
                    wsum += w;
                    if (x < 0 || y < 0 || x >= bw || y >= bh) continue;
                    const float* p = &src[(size_t(y) * bw + x) * 4];
                    for (int k = 0; k < 4; k++) acc[k] += p[k] * w;
                }
            }
            if (wsum <= 0) continue;
            float a = acc[3] / wsum;
            if (a <= 0) continue;
            // Dividing by a undoes the premultiplication.
            out.put(i, j, {acc[0] / wsum / a, acc[1] / wsum / a, acc[2] / wsum / a, a});
        }
    return out;
}
