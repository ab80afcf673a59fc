/*
 * Rasterises shapes, pixel art and other canvases into one buffer of premultiplied float pixels,
 * and turns it into an 8-bit image. Curved shapes supply a distance function to fill_sdf, which
 * turns it into coverage for paint; polygon gives paint its coverage directly. Paint, rect, draw
 * and pixels all end in blend, which clips and composites, so later calls lie over earlier ones.
 * Colours come in straight and are multiplied by alpha on writing; get and to_image divide it out
 * again. Outline and blur rework the finished buffer, so they affect only what is already drawn.
 * The random numbers and noise at the end depend only on their seeds and arguments.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

Rgba rgb(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Rgba mix(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba with_alpha(Rgba c, float a)
{
    c.a = a;
    return c;
}

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

Rgba Canvas::get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    Rgba p = px_[static_cast<size_t>(y) * w_ + x];
    // Returning early keeps the division below away from zero alpha.
    if (p.a <= 0) return {};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Canvas::put(int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<size_t>(y) * w_ + x] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::blend(int x, int y, Rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // Half coverage of opaque white over opaque black gives a = 0.5, so each colour channel
    // becomes 0.5 and alpha stays 1.
    float a = clamp01(c.a * coverage);
    if (a <= 0) return;
    Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

void Canvas::clear(Rgba c)
{
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) put(x, y, c);
}

void Canvas::rect(int x, int y, int w, int h, Rgba c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) blend(i, j, c);
}

void Canvas::paint(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& cover, Rgba c)
{
    // Clipped before looping, so a shape mostly off the canvas costs nothing there. x1 and y1 are
    // inclusive, hence the - 1.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_ - 1);
    y1 = std::min(y1, h_ - 1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            float k = cover(x + 0.5f, y + 0.5f);
            if (k > 0) blend(x, y, c, k);
        }
}

void Canvas::fill_sdf(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf, Rgba c)
{
    // Coverage falls from 1 at half a pixel inside the edge, through 0.5 on it, to 0 at half a
    // pixel outside.
    paint(x0, y0, x1, y1, [&](float x, float y) { return clamp01(0.5f - sdf(x, y)); }, c);
}

void Canvas::disc(float cx, float cy, float r, Rgba c)
{
    // The 2 pixel margin leaves room for the soft edge and for int() cutting off fractions; too
    // tight a box would slice the rim flat.
    fill_sdf(int(cx - r - 2), int(cy - r - 2), int(cx + r + 2), int(cy + r + 2),
             [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, c);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba c)
{
    // Distance approximated by scaling to the unit circle; exact enough for small radii.
    float m = std::min(rx, ry);
    fill_sdf(int(cx - rx - 2), int(cy - ry - 2), int(cx + rx + 2), int(cy + ry + 2),
             [&](float x, float y) {
                 // With rx = 10 and ry = 5, a point 11 right of the centre gives (1.1 - 1) * 5 =
                 // 0.5 where the true distance is 1, so the long ends come out softer. Both radii
                 // must be non-zero.
                 float u = (x - cx) / rx, v = (y - cy) / ry;
                 return (std::sqrt(u * u + v * v) - 1) * m;
             },
             c);
}

static float seg_dist(float px, float py, Vec2 a, Vec2 b)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    float l2 = dx * dx + dy * dy;
    // Clamping t to the segment gives lines round ends. A zero-length segment takes t = 0 and is
    // drawn as a dot of diameter thick.
    float t = l2 > 0 ? clamp01(((px - a.x) * dx + (py - a.y) * dy) / l2) : 0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

void Canvas::line(Vec2 a, Vec2 b, float thick, Rgba c)
{
    float r = thick / 2;
    fill_sdf(int(std::min(a.x, b.x) - r - 2), int(std::min(a.y, b.y) - r - 2), int(std::max(a.x, b.x) + r + 2),
             int(std::max(a.y, b.y) + r + 2), [&](float x, float y) { return seg_dist(x, y, a, b) - r; }, c);
}

void Canvas::ring(float cx, float cy, float r, float thick, Rgba c)
{
    // r is the middle of the band: r = 10 with thick = 4 covers distances 8 to 12.
    fill_sdf(int(cx - r - thick - 2), int(cy - r - thick - 2), int(cx + r + thick + 2), int(cy + r + thick + 2),
             [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - thick / 2; }, c);
}

static bool inside(const std::vector<Vec2>& p, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // Counts the edges crossed by a ray going right. The strict test on both ends counts a
        // shared vertex once and skips horizontal edges, whose equal y values would make the
        // divisor zero.
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

void Canvas::polygon(const std::vector<Vec2>& pts, Rgba c)
{
    // With no points these limits stay inverted and paint loops over nothing.
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (const Vec2& p : pts) {
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    }
    paint(int(minx) - 1, int(miny) - 1, int(maxx) + 1, int(maxy) + 1,
          [&](float x, float y) {
              // x and y are the pixel centre, so the samples sit 0.125, 0.375, 0.625 and 0.875
              // into the pixel each way; 8 of 16 inside gives coverage 0.5.
              int n = 0;
              for (int j = 0; j < 4; j++)
                  for (int i = 0; i < 4; i++)
                      if (inside(pts, x - 0.5f + (i + 0.5f) / 4, y - 0.5f + (j + 0.5f) / 4)) n++;
              return n / 16.0f;
          },
          c);
}

void Canvas::draw(const Canvas& src, int dx, int dy, int scale, Rgba tint)
{
    for (int y = 0; y < src.h_; y++)
        for (int x = 0; x < src.w_; x++) {
            Rgba c = src.get(x, y);
            if (c.a <= 0) continue;
            // Tinting works on the straight colour from get; blend premultiplies it again with the
            // tinted alpha.
            c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
            for (int j = 0; j < scale; j++)
                for (int i = 0; i < scale; i++) blend(dx + x * scale + i, dy + y * scale + j, c);
        }
}

void Canvas::pixels(int dx, int dy, const std::vector<std::string>& rows, const std::function<Rgba(char)>& palette,
                    int scale)
{
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++) {
            char ch = rows[y][x];
            if (ch == ' ' || ch == '.') continue;
            Rgba c = palette(ch);
            for (int j = 0; j < scale; j++)
                for (int i = 0; i < scale; i++) blend(dx + int(x) * scale + i, dy + int(y) * scale + j, c);
        }
}

void Canvas::outline(float r, Rgba c)
{
    // Neighbours are read from a copy; reading px_ while writing it would let the outline grow out
    // of itself.
    std::vector<Rgba> orig = px_;
    int ri = int(std::ceil(r));
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            float m = 0;
            for (int j = -ri; j <= ri; j++)
                for (int i = -ri; i <= ri; i++) {
                    int xx = x + i, yy = y + j;
                    if (xx < 0 || yy < 0 || xx >= w_ || yy >= h_) continue;
                    // For r = 2, a neighbour 1 pixel away counts fully, one at distance 2 counts
                    // half, and one at 2.5 or more not at all. The strongest neighbour wins, so
                    // overlaps don't add up.
                    float k = clamp01(r + 0.5f - std::hypot(float(i), float(j)));
                    m = std::max(m, orig[size_t(yy) * w_ + xx].a * k);
                }
            Rgba base = {c.r * c.a * m, c.g * c.a * m, c.b * c.a * m, c.a * m};
            Rgba s = orig[size_t(y) * w_ + x];
            // The original pixel goes over the outline colour, which shows only through its
            // transparent part.
            px_[size_t(y) * w_ + x] = {s.r + base.r * (1 - s.a), s.g + base.g * (1 - s.a), s.b + base.b * (1 - s.a),
                                       s.a + base.a * (1 - s.a)};
        }
}

void Canvas::blur(int r, bool wrap)
{
    if (r <= 0) return;
    // A horizontal pass into tmp, then a vertical pass back, gives the full square blur with 2 *
    // (2r + 1) reads per pixel instead of (2r + 1) squared.
    std::vector<Rgba> tmp(px_.size());
    auto at = [&](const std::vector<Rgba>& v, int x, int y) -> Rgba {
        if (wrap) {
            // The second remainder handles negatives: for width 8, x = -1 gives -1 + 8 = 7, the
            // last column.
            x = ((x % w_) + w_) % w_;
            y = ((y % h_) + h_) % h_;
        } else if (x < 0 || y < 0 || x >= w_ || y >= h_) {
            return {};
        }
        return v[size_t(y) * w_ + x];
    };
    // The divisor stays the same at the borders, so without wrap an opaque canvas fades there:
    // with r = 1 a side pixel keeps 2/3 of its alpha.
    float n = float(2 * r + 1);
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            Rgba s{};
            for (int i = -r; i <= r; i++) {
                // Summing premultiplied values weights each colour by its alpha, so transparent
                // neighbours don't darken the result.
                Rgba p = at(px_, x + i, y);
                s.r += p.r, s.g += p.g, s.b += p.b, s.a += p.a;
            }
            tmp[size_t(y) * w_ + x] = {s.r / n, s.g / n, s.b / n, s.a / n};
        }
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            Rgba s{};
            for (int j = -r; j <= r; j++) {
                Rgba p = at(tmp, x, y + j);
                s.r += p.r, s.g += p.g, s.b += p.b, s.a += p.a;
            }
            px_[size_t(y) * w_ + x] = {s.r / n, s.g / n, s.b / n, s.a / n};
        }
}

static unsigned char to_byte(float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); }

Image Canvas::to_image() const
{
    Image img = GenImageColor(w_, h_, BLANK);
    auto* out = static_cast<unsigned char*>(img.data);
    for (size_t i = 0; i < px_.size(); i++) {
        Rgba p = px_[i];
        // Tested after rounding, so alpha too faint for one step of 255 is also cleared, and the
        // divisions below never see zero.
        unsigned char a = to_byte(p.a);
        if (a == 0) {
            std::memset(out + 4 * i, 0, 4);  // fully transparent pixels carry no colour
            continue;
        }
        out[4 * i + 0] = to_byte(p.r / p.a);
        out[4 * i + 1] = to_byte(p.g / p.a);
        out[4 * i + 2] = to_byte(p.b / p.a);
        out[4 * i + 3] = a;
    }
    return img;
}

bool Canvas::save_png(const std::string& path) const
{
    Image img = to_image();
    bool ok = ExportImage(img, path.c_str());
    // Released whether or not the export succeeded, since to_image hands over ownership.
    UnloadImage(img);
    return ok;
}

uint32_t Rng::next()
{
    // splitmix64: tiny, well distributed, identical on every platform
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Keeps 24 bits, which a float holds exactly; converting all 32 could round up to 1.
float Rng::unit() { return (next() >> 8) / 16777216.0f; }
float Rng::range(float a, float b) { return a + (b - a) * unit(); }
// For 1 to 6 the remainder is 0 to 5, added to 1. b must not be below a: b = a - 1 would divide by
// zero.
int Rng::irange(int a, int b) { return a + int(next() % uint32_t(b - a + 1)); }

// Hashes a grid corner without stored state, so neighbouring cells agree on the corners they
// share. Unsigned arithmetic makes the overflow well defined.
static float lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

float value_noise(float x, float y, uint32_t seed, int px, int py)
{
    // Floor rather than a cast keeps the fraction in 0..1 for negatives: -0.25 gives cell -1 and
    // fraction 0.75.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto wrapx = [&](int v) { return ((v % px) + px) % px; };
    auto wrapy = [&](int v) { return ((v % py) + py) % py; };
    // The + 1 is wrapped too: with px = 4, cell 3 takes its right corner from column 0, so the
    // pattern tiles without a seam.
    float a = lattice(wrapx(x0), wrapy(y0), seed), b = lattice(wrapx(x0 + 1), wrapy(y0), seed);
    float c = lattice(wrapx(x0), wrapy(y0 + 1), seed), d = lattice(wrapx(x0 + 1), wrapy(y0 + 1), seed);
    // Eases the fraction so the slope is zero at each corner and cell borders don't show as
    // creases; 0.25 becomes 0.15625.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
