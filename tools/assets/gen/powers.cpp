// The player's powers and the in-play bar: the bolt, the tornado's slice and cap,
// the four bar icons, the charge marks and the mouse pointer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "assets.h"

namespace {
constexpr float kPi = 3.14159265f;

// A jagged path from the top of the cell to the strike point at the bottom centre.
std::vector<Vec2> bolt_path(Rng& rng, Vec2 from, Vec2 to, float spread, int depth)
{
    std::vector<Vec2> pts = {from, to};
    for (int d = 0; d < depth; d++) {
        std::vector<Vec2> next;
        for (size_t i = 0; i + 1 < pts.size(); i++) {
            Vec2 a = pts[i], b = pts[i + 1];
            next.push_back(a);
            next.push_back({(a.x + b.x) / 2 + rng.range(-spread, spread), (a.y + b.y) / 2});
        }
        next.push_back(pts.back());
        pts = next;
        spread *= 0.55f;
    }
    return pts;
}

void stroke(Canvas& cv, const std::vector<Vec2>& p, float thick, Rgba c)
{
    // one pass per segment would double the alpha where segments meet; a max
    // of the coverage keeps translucent strokes even
    Canvas layer(cv.width(), cv.height());
    for (size_t i = 0; i + 1 < p.size(); i++) layer.line(p[i], p[i + 1], thick, with_alpha(c, 1));
    cv.draw(layer, 0, 0, 1, {1, 1, 1, c.a});
}

Canvas lightning()
{
    Canvas cv(40, 256);
    Rng rng(77);
    Vec2 top{20, -4}, hit{20, 250};
    std::vector<Vec2> main = bolt_path(rng, top, hit, 12, 6);
    for (Vec2& p : main) p.x = std::clamp(p.x, 7.0f, 33.0f);
    std::vector<std::vector<Vec2>> branches;
    for (int i = 0; i < 4; i++) {
        Vec2 s = main[size_t(8 + i * 12)];
        float dir = (i % 2) ? 1.0f : -1.0f;
        std::vector<Vec2> b = bolt_path(rng, s, {std::clamp(s.x + dir * rng.range(8, 14), 3.0f, 37.0f), s.y + rng.range(24, 40)}, 5, 3);
        branches.push_back(b);
    }
    Canvas glow(40, 256);
    stroke(glow, main, 9, rgb(120, 150, 255, 150));
    for (auto& b : branches) stroke(glow, b, 5, rgb(120, 150, 255, 110));
    glow.ellipse(20, 249, 18, 7, rgb(160, 180, 255, 170));
    glow.blur(2);
    cv.draw(glow, 0, 0);
    for (auto& b : branches) {
        stroke(cv, b, 2.2f, rgb(190, 210, 255, 230));
        stroke(cv, b, 0.9f, rgb(255, 255, 255));
    }
    stroke(cv, main, 4.5f, rgb(170, 200, 255));
    stroke(cv, main, 2.0f, rgb(255, 255, 255));
    // the flash where it lands
    cv.ellipse(20, 250, 13, 4.5f, rgb(210, 225, 255, 230));
    cv.ellipse(20, 250, 7, 2.5f, rgb(255, 255, 255));
    return cv;
}

// One swirl of dust; the game stacks 32 of them, widening upward, every second
// one mirrored and each tilted at random, so streaks at an angle read as spin.
Canvas tornado_slice()
{
    Canvas cv(40, 16);
    cv.paint(0, 0, 39, 15, [](float x, float y) {
        float u = (x - 20) / 20, v = (y - 8) / 7.5f;
        float r = u * u + v * v * 1.1f;
        return std::clamp((1.0f - r) * 2.2f, 0.0f, 1.0f);
    }, rgb(122, 118, 128, 228));
    // darker underside, lighter top edge: a band wrapping round the funnel
    cv.paint(0, 0, 39, 15, [](float x, float y) {
        float u = (x - 20) / 20, v = (y - 8) / 7.5f;
        if (u * u + v * v > 1) return 0.0f;
        return std::clamp((y - 8) / 8.0f, 0.0f, 1.0f) * 0.6f;
    }, rgb(64, 60, 72));
    for (int i = 0; i < 4; i++) {
        float y0 = 3.5f + i * 3.0f;
        std::vector<Vec2> p;
        for (float x = 2; x <= 38; x += 2) p.push_back({x, y0 + 2.2f * std::sin((x / 40) * 2 * kPi + i) - (x - 20) * 0.08f});
        Canvas streak(40, 16);
        for (size_t k = 0; k + 1 < p.size(); k++) streak.line(p[k], p[k + 1], 1.1f, rgb(226, 224, 220));
        // keep streaks inside the band
        cv.paint(0, 0, 39, 15, [&](float x, float y) {
            float u = (x - 20) / 20, v = (y - 8) / 7.5f;
            float inside = std::clamp((1.0f - (u * u + v * v)) * 3, 0.0f, 1.0f);
            return streak.get(int(x), int(y)).a * inside * (i % 2 ? 0.35f : 0.6f);
        }, rgb(226, 224, 220));
    }
    return cv;
}

// The storm cloud the funnel hangs from, seen from the side.
Canvas tornado_cap()
{
    Canvas cv(40, 16);
    struct P {
        float x, y, r;
    };
    const P puffs[] = {{8, 9, 5.5f}, {16, 6.5f, 6.5f}, {25, 6, 6.5f}, {33, 9, 5.5f}, {20, 10, 6}};
    auto sdf = [&](float x, float y) {
        float d = 1e9f;
        for (const P& p : puffs) d = std::min(d, std::hypot(x - p.x, (y - p.y) * 1.15f) - p.r);
        return d;
    };
    cv.fill_sdf(0, 0, 39, 15, sdf, rgb(70, 68, 82, 235));
    cv.paint(0, 0, 39, 15, [&](float x, float y) {
        float d = sdf(x, y);
        if (d > 0) return 0.0f;
        return std::clamp((10 - y) / 10.0f, 0.0f, 1.0f) * std::clamp(-d / 2.5f, 0.0f, 1.0f) * 0.7f;
    }, rgb(150, 148, 166));
    return cv;
}

void icon_lightning(Canvas& cv, int ox)
{
    std::vector<Vec2> bolt = {{19, 1}, {6, 18}, {14, 18}, {10, 31}, {26, 12}, {17, 12}, {24, 1}};
    Canvas c(32, 32);
    c.polygon(bolt, rgb(255, 226, 40));
    std::vector<Vec2> hi = {{19, 3}, {9, 16}, {12, 16}, {21, 3}};
    c.polygon(hi, rgb(255, 250, 190));
    c.outline(1.2f, rgb(196, 96, 0));
    cv.draw(c, ox, 0);
}

void icon_tornado(Canvas& cv, int ox)
{
    Canvas c(32, 32);
    const float ys[] = {4, 9, 14, 19, 24, 28};
    const float ws[] = {13, 11, 8.5f, 6.5f, 4.5f, 3};
    const float xs[] = {16, 17, 16, 14.5f, 15.5f, 17};
    for (int i = 0; i < 6; i++) c.ellipse(xs[i], ys[i], ws[i], 2.6f, rgb(200, 204, 214));
    for (int i = 0; i < 6; i++) c.line({xs[i] - ws[i] + 1, ys[i] + 0.5f}, {xs[i] + ws[i] - 1, ys[i] - 1.2f}, 1.1f, rgb(120, 126, 144));
    c.outline(1.2f, rgb(40, 44, 66));
    cv.draw(c, ox, 0);
}

void icon_score(Canvas& cv, int ox)
{
    Canvas c(32, 32);
    std::vector<Vec2> star;
    for (int i = 0; i < 10; i++) {
        float a = -kPi / 2 + i * kPi / 5;
        float r = (i % 2) ? 6.0f : 14.0f;
        star.push_back({16 + r * std::cos(a), 17 + r * std::sin(a)});
    }
    c.polygon(star, rgb(255, 196, 20));
    std::vector<Vec2> inner;
    for (int i = 0; i < 10; i++) {
        float a = -kPi / 2 + i * kPi / 5;
        float r = (i % 2) ? 3.5f : 8.0f;
        inner.push_back({15 + r * std::cos(a), 15.5f + r * std::sin(a)});
    }
    c.polygon(inner, rgb(255, 236, 130));
    c.outline(1.2f, rgb(150, 80, 0));
    cv.draw(c, ox, 0);
}

void icon_clock(Canvas& cv, int ox)
{
    Canvas c(32, 32);
    c.disc(16, 16, 14, rgb(220, 60, 60));
    c.disc(16, 16, 11.5f, rgb(250, 248, 240));
    for (int i = 0; i < 12; i++) {
        float a = i * kPi / 6;
        float r0 = (i % 3) ? 9.5f : 8.0f;
        c.line({16 + r0 * std::cos(a), 16 + r0 * std::sin(a)}, {16 + 10.5f * std::cos(a), 16 + 10.5f * std::sin(a)}, 1.2f,
               rgb(60, 60, 70));
    }
    c.line({16, 16}, {16, 8}, 2.2f, rgb(30, 30, 40));
    c.line({16, 16}, {22, 19}, 2.2f, rgb(30, 30, 40));
    c.disc(16, 16, 1.6f, rgb(220, 60, 60));
    c.outline(1.0f, rgb(60, 10, 10));
    cv.draw(c, ox, 0);
}

Canvas marks()
{
    Canvas cv(16, 32);
    // lightning charge: a yellow cell with a zigzag
    cv.rect(0, 1, 8, 30, rgb(90, 50, 0));
    cv.rect(1, 2, 6, 28, rgb(255, 214, 30));
    cv.rect(1, 2, 6, 2, rgb(255, 246, 170));
    const char* zig[] = {"...X..", "..X...", ".XXXX.", "...X..", "..X...", ".X...."};
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++)
            if (zig[y][x] == 'X') cv.rect(1 + x, 10 + 2 * y, 1, 2, rgb(200, 100, 0));
    // tornado charge: a pale blue-grey cell with swirl stripes
    cv.rect(8, 1, 8, 30, rgb(30, 40, 70));
    cv.rect(9, 2, 6, 28, rgb(186, 214, 240));
    cv.rect(9, 2, 6, 2, rgb(240, 248, 255));
    for (int y = 6; y < 28; y += 5) {
        cv.rect(9, y, 4, 1, rgb(100, 130, 170));
        cv.rect(11, y + 2, 4, 1, rgb(100, 130, 170));
    }
    return cv;
}

Canvas arrow()
{
    // hot spot: the tip at the picture's top-left pixel
    const std::vector<std::string> rows = {
        "K.......",
        "KK......",
        "KWK.....",
        "KWWK....",
        "KWWWK...",
        "KWWWWK..",
        "KWWWWWK.",
        "KWWWKKKK",
        "KWKWWK..",
        "KK.KWWK.",
        "K...KWK.",
        "....KWWK",
        ".....KK.",
    };
    Canvas cv(36, 56);
    // a soft shadow one pixel down-right, then the arrow itself
    cv.pixels(4, 4, rows, [](char) { return rgb(0, 0, 0, 90); }, 4);
    cv.pixels(0, 0, rows, [](char c) { return c == 'K' ? rgb(20, 16, 30) : rgb(255, 255, 255); }, 4);
    return cv;
}
}  // namespace

void make_powers(const std::string& gfx)
{
    save_or_die(lightning(), gfx + "/lightning.png");
    save_or_die(tornado_slice(), gfx + "/tornado.png");
    save_or_die(tornado_cap(), gfx + "/tornado_top.png");
    Canvas icons(128, 32);
    icon_lightning(icons, 0);
    icon_tornado(icons, 32);
    icon_score(icons, 64);
    icon_clock(icons, 96);
    save_or_die(icons, gfx + "/top_icons.png");
    save_or_die(marks(), gfx + "/marks.png");
    save_or_die(arrow(), gfx + "/arrow_4x.png");
}
