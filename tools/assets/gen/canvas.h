// A small RGBA canvas in premultiplied float, with the few antialiased shapes the
// pictures need. raylib's own ImageDraw* functions draw hard edges only; we keep
// them for pixel art and use these where a smooth edge reads better.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raylib.h"

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) 0..1
};

Rgba rgb(int r, int g, int b, int a = 255);
Rgba mix(Rgba a, Rgba b, float t);
Rgba with_alpha(Rgba c, float a);

struct Vec2 {
    float x, y;
};

class Canvas {
public:
    Canvas(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }

    // Straight-alpha colour of a pixel; outside the canvas reads transparent.
    Rgba get(int x, int y) const;
    // Replaces a pixel outright (no blending).
    void put(int x, int y, Rgba c);
    // Source-over with an extra coverage factor 0..1.
    void blend(int x, int y, Rgba c, float coverage = 1.0f);

    void clear(Rgba c);
    void rect(int x, int y, int w, int h, Rgba c);
    // Fills wherever cover(x, y) > 0, with cover giving 0..1 at a pixel centre.
    void paint(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& cover, Rgba c);
    // Signed-distance fill: d < 0 inside; the edge is antialiased over one pixel.
    void fill_sdf(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf, Rgba c);
    void disc(float cx, float cy, float r, Rgba c);
    void ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void line(Vec2 a, Vec2 b, float thick, Rgba c);
    void ring(float cx, float cy, float r, float thick, Rgba c);
    // Even-odd polygon fill, 4 x 4 supersampled.
    void polygon(const std::vector<Vec2>& pts, Rgba c);

    // Draws src over this canvas with its top-left at (dx, dy), each source pixel
    // as a scale x scale block, multiplied by tint.
    void draw(const Canvas& src, int dx, int dy, int scale = 1, Rgba tint = {1, 1, 1, 1});
    // Pixel-art from rows of characters; ' ' and '.' are transparent.
    void pixels(int dx, int dy, const std::vector<std::string>& rows,
                const std::function<Rgba(char)>& palette, int scale = 1);

    // Rebuilds alpha as the given silhouette grown by r pixels, in colour c, under
    // what is already drawn. Used for outlines around text and icons.
    void outline(float r, Rgba c);
    // Box blur of the whole canvas, radius r pixels, wrapping at the edges when wrap.
    void blur(int r, bool wrap = false);

    Image to_image() const;  // RGBA8, caller unloads
    bool save_png(const std::string& path) const;

private:
    int w_, h_;
    std::vector<Rgba> px_;  // premultiplied
};

// A deterministic generator, so every build draws the same pictures and sounds.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {}
    uint32_t next();
    float unit();                 // [0, 1)
    float range(float a, float b);
    int irange(int a, int b);     // inclusive
private:
    uint64_t s_;
};

// Smooth value noise in [0, 1], periodic with the given period (in lattice cells).
float value_noise(float x, float y, uint32_t seed, int period_x = 1 << 16, int period_y = 1 << 16);
