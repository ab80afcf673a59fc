// The city from straight above. One ground pixel is 7.5 world pixels. Citizens
// walk straight lines along four horizontal and four vertical streets that run the
// whole city, within 50 world pixels of each street's centre line, so the streets
// are laid exactly there; the blocks between them hold rooftops, parks and the
// four plazas where the thugs patrol.
#include <algorithm>
#include <cmath>
#include <vector>

#include "assets.h"

namespace {
// At 7.5 world pixels each, the picture covers 3465 x 3840 world pixels.
constexpr int kW = 462, kH = 512;
constexpr float kScale = 7.5f;
constexpr float kStreetHalf = 56;  // world pixels: the walkers' ±50 and a little curb
// Both lists must stay in ascending order with four entries: make_ground turns them into block
// edges pairwise and loops over exactly five blocks each way.
const float kStreetsY[] = {1170, 1555, 2887, 3272};
const float kStreetsX[] = {380, 745, 1948, 2313};

struct Band {
    int lo, hi;  // ground pixels, hi exclusive
};

Band band(float world_centre)
{
    // Rounds outwards so the street is never narrower than asked. Centre 1170 gives 1114 / 7.5 =
    // 148.5 and 1226 / 7.5 = 163.5, so the band is 148 to 164, 16 pixels wide.
    return {int(std::floor((world_centre - kStreetHalf) / kScale)), int(std::ceil((world_centre + kStreetHalf) / kScale))};
}

struct Box {
    int x, y, w, h;
};

// Palette: muted, so that the small bright people stand out.
const Rgba kAsphalt = rgb(66, 68, 78);
const Rgba kAsphaltDark = rgb(61, 63, 72);
const Rgba kCurb = rgb(118, 120, 128);
const Rgba kWalk = rgb(150, 148, 142);
const Rgba kLine = rgb(214, 200, 120);
const Rgba kZebra = rgb(196, 198, 204);
const Rgba kGrass = rgb(86, 132, 70);
const Rgba kGrassDark = rgb(74, 116, 62);
const Rgba kPath = rgb(186, 168, 126);
const Rgba kWater = rgb(62, 118, 168);
const Rgba kShadow = rgb(10, 14, 30, 90);

// Above 1 lightens, below 1 darkens, and alpha is kept. Nothing is clamped, so the factor must
// suit the colour: the lightest roof channel, 160, times the ridge's 1.3 is 208 and still fits.
Rgba shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

void darken(Canvas& cv, int x, int y, Rgba sh)
{
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    cv.blend(x, y, sh);
}

// Painted from the bottom up: shadow one pixel to the south-east, dark rim, crown, then a
// highlight towards the north-west. The 0.5 moves the centre from the pixel's corner to its
// middle. Each tree takes one number from rng for its leaf colour.
void tree(Canvas& cv, int cx, int cy, int r, Rng& rng)
{
    Rgba leaf = mix(rgb(48, 100, 48), rgb(70, 122, 44), rng.unit());
    cv.disc(cx + 1.5f, cy + 1.5f, float(r), kShadow);
    cv.disc(cx + 0.5f, cy + 0.5f, r + 0.6f, shade(leaf, 0.62f));
    cv.disc(cx + 0.5f, cy + 0.5f, float(r), leaf);
    cv.disc(cx - r * 0.3f + 0.5f, cy - r * 0.3f + 0.5f, r * 0.45f, shade(leaf, 1.25f));
}

void building(Canvas& cv, Box b, Rng& rng)
{
    static const Rgba roofs[] = {
        rgb(150, 84, 66),   // terracotta
        rgb(112, 118, 134), // slate
        rgb(132, 112, 92),  // brown tar
        rgb(88, 120, 124),  // teal metal
        rgb(160, 150, 128), // gravel
        rgb(120, 92, 110),  // plum
    };
    Rgba roof = roofs[rng.irange(0, 5)];
    // drop shadow to the south-east: the sun stands in the north-west
    for (int y = b.y + 1; y < b.y + b.h + 2; y++)
        for (int x = b.x + 1; x < b.x + b.w + 2; x++)
            if (x >= b.x + b.w || y >= b.y + b.h) darken(cv, x, y, kShadow);
    cv.rect(b.x, b.y, b.w, b.h, shade(roof, 0.55f));
    Box in{b.x + 1, b.y + 1, b.w - 2, b.h - 2};
    // A first draw of 4 gives the skylight style; otherwise a second draw chooses gable (0) or
    // plain flat (1). A gable too small for its slopes falls through to the flat roof, and a
    // skylight roof too small for its rows gets vents.
    int style = rng.irange(0, 4) == 4 ? 2 : rng.irange(0, 1);
    if (style == 0 && in.w >= 6 && in.h >= 6) {
        // gable roof: the ridge along the long side, the sunny slope lighter
        bool along_x = in.w >= in.h;
        for (int y = in.y; y < in.y + in.h; y++)
            for (int x = in.x; x < in.x + in.w; x++) {
                // Doubling the offset compares against the middle without halving: with 7 rows,
                // offsets 0 to 3 are the lighter slope, and the ridge is later drawn over offset
                // 3.
                bool first = along_x ? (y - in.y) * 2 < in.h : (x - in.x) * 2 < in.w;
                Rgba c = shade(roof, first ? 1.12f : 0.86f);
                if (along_x ? (x - in.x) % 3 == 2 : (y - in.y) % 3 == 2) c = shade(c, 0.95f);
                cv.put(x, y, c);
            }
        if (along_x)
            cv.rect(in.x, in.y + in.h / 2, in.w, 1, shade(roof, 1.3f));
        else
            cv.rect(in.x + in.w / 2, in.y, 1, in.h, shade(roof, 1.3f));
    } else {
        // flat roof with a parapet, a few vents and a hatch
        cv.rect(in.x, in.y, in.w, in.h, shade(roof, 1.1f));
        cv.rect(in.x + 1, in.y + 1, in.w - 2, in.h - 2, roof);
        if (style == 2 && in.w >= 8 && in.h >= 8) {
            // skylight rows
            for (int y = in.y + 2; y + 1 < in.y + in.h - 2; y += 5) {
                cv.rect(in.x + 2, y, in.w - 4, 2, rgb(128, 150, 168));
                cv.rect(in.x + 2, y, in.w - 4, 1, rgb(156, 178, 194));
            }
        } else {
            // One vent per 140 pixels of roof, at least one: 20 x 21 gives 3.
            int n = std::max(1, (in.w * in.h) / 140);
            for (int i = 0; i < n; i++) {
                int w = rng.irange(2, 3), h = 2;
                // Keeps the ranges below from turning empty. At in.w = w + 4 the only column left
                // is in.x + 2, and the vent's shadow still ends inside the parapet.
                if (in.w < w + 4 || in.h < h + 4) break;
                int x = rng.irange(in.x + 2, in.x + in.w - w - 2), y = rng.irange(in.y + 2, in.y + in.h - h - 2);
                cv.rect(x + 1, y + 1, w, h, rgb(0, 0, 0, 60));
                cv.rect(x, y, w, h, rgb(170, 172, 178));
                cv.rect(x, y, w, 1, rgb(204, 206, 210));
            }
        }
    }
}

void lawn(Canvas& cv, Box b, Rng& rng, bool with_trees)
{
    for (int y = b.y; y < b.y + b.h; y++)
        for (int x = b.x; x < b.x + b.w; x++)
            cv.put(x, y, value_noise(x / 4.0f, y / 4.0f, 7) > 0.68f ? kGrassDark : kGrass);
    if (!with_trees) return;
    int n = std::max(1, (b.w * b.h) / 90);
    for (int i = 0; i < n; i++) {
        int r = rng.irange(2, 3);
        if (b.w < 2 * r + 3 || b.h < 2 * r + 3) break;
        // The crown stays at least one pixel inside the lawn. The size check above guarantees a
        // valid range: radius 2 in a width of 7 leaves just offset 3.
        tree(cv, rng.irange(b.x + r + 1, b.x + b.w - r - 2), rng.irange(b.y + r + 1, b.y + b.h - r - 2), r, rng);
    }
}

void parking(Canvas& cv, Box b, Rng& rng)
{
    cv.rect(b.x, b.y, b.w, b.h, rgb(92, 94, 100));
    static const Rgba cars[] = {rgb(170, 40, 40), rgb(40, 80, 160), rgb(220, 220, 220), rgb(30, 30, 36),
                                rgb(210, 170, 40), rgb(60, 130, 90)};
    // Each bay is four columns: two for the car, one for its shadow and one for the painted line.
    for (int x = b.x + 1; x + 3 <= b.x + b.w; x += 4) {
        cv.rect(x + 3, b.y + 1, 1, 5, rgb(200, 200, 200));
        cv.rect(x + 3, b.y + b.h - 6, 1, 5, rgb(200, 200, 200));
        for (int row = 0; row < 2; row++) {
            if (rng.unit() < 0.35f) continue;
            int y = row ? b.y + b.h - 6 : b.y + 1;
            Rgba c = cars[rng.irange(0, 5)];
            cv.rect(x + 1, y + 1, 2, 4, rgb(0, 0, 0, 70));
            cv.rect(x, y, 2, 4, c);
            cv.rect(x, y + 1, 2, 1, rgb(150, 190, 220));
        }
    }
}

// Split a block into lots and fill each one.
void lots(Canvas& cv, Box b, Rng& rng, int depth)
{
    // At most four levels of cuts, so a block yields up to 16 lots. The first level skips the
    // chance draw, so a large block is always cut at least once.
    bool split = depth < 4 && (b.w > 22 || b.h > 22) && (depth == 0 || rng.unit() < 0.85f);
    if (split) {
        // Cuts across the longer side, which keeps lots from becoming slivers; only a square needs
        // a draw.
        bool vertical = b.w > b.h ? true : (b.h > b.w ? false : rng.unit() < 0.5f);
        int len = vertical ? b.w : b.h;
        // A length of 39 is cut somewhere from 14 to 24. The second part takes the remainder, so
        // the two always tile the lot exactly.
        int cut = int(len * rng.range(0.38f, 0.62f));
        if (vertical) {
            lots(cv, {b.x, b.y, cut, b.h}, rng, depth + 1);
            lots(cv, {b.x + cut, b.y, b.w - cut, b.h}, rng, depth + 1);
        } else {
            lots(cv, {b.x, b.y, b.w, cut}, rng, depth + 1);
            lots(cv, {b.x, b.y + cut, b.w, b.h - cut}, rng, depth + 1);
        }
        return;
    }
    float pick = rng.unit();
    if (pick < 0.14f) {
        lawn(cv, b, rng, true);
    } else if (pick < 0.22f && b.w >= 9 && b.h >= 13) {
        // The minimum lot height of 13 leaves 11 here, so the car bodies take rows 1 to 4 and 5 to
        // 8 and the two rows do not collide. Smaller lots get a building instead.
        parking(cv, {b.x + 1, b.y + 1, b.w - 2, b.h - 2}, rng);
    } else {
        // a courtyard gap keeps neighbouring roofs apart
        cv.rect(b.x, b.y, b.w, b.h, rgb(124, 122, 116));
        // One free pixel at the top and left, two at the bottom and right, which is exactly where
        // the building's two-pixel shadow falls, so it stays within its own lot.
        building(cv, {b.x + 1, b.y + 1, b.w - 3, b.h - 3}, rng);
    }
}

void city_block(Canvas& cv, Box b, Rng& rng)
{
    // pavement all round, then the lots inside it
    cv.rect(b.x, b.y, b.w, b.h, kWalk);
    lots(cv, {b.x + 2, b.y + 2, b.w - 4, b.h - 4}, rng, 0);
}

void plaza(Canvas& cv, Box b, Rng& rng)
{
    for (int y = b.y; y < b.y + b.h; y++)
        for (int x = b.x; x < b.x + b.w; x++)
            cv.put(x, y, ((x / 3 + y / 3) & 1) ? rgb(176, 160, 136) : rgb(168, 152, 128));
    float cx = b.x + b.w / 2.0f, cy = b.y + b.h / 2.0f;
    cv.disc(cx + 1, cy + 1, 7, kShadow);
    cv.disc(cx, cy, 7, rgb(150, 150, 156));
    cv.disc(cx, cy, 5.6f, kWater);
    cv.disc(cx - 1.5f, cy - 1.5f, 2.0f, rgb(120, 170, 210));
    cv.disc(cx, cy, 1.4f, rgb(210, 230, 240));
    // trees in the corners, benches along the sides
    tree(cv, b.x + 4, b.y + 4, 2, rng);
    // Offsets 4 and width - 5 are both four pixels from their edge, so the corners mirror each
    // other.
    tree(cv, b.x + b.w - 5, b.y + 4, 2, rng);
    tree(cv, b.x + 4, b.y + b.h - 5, 2, rng);
    tree(cv, b.x + b.w - 5, b.y + b.h - 5, 2, rng);
    cv.rect(int(cx) - 2, b.y + 2, 4, 1, rgb(120, 82, 52));
    cv.rect(int(cx) - 2, b.y + b.h - 3, 4, 1, rgb(120, 82, 52));
}

void park(Canvas& cv, Box b, Rng& rng)
{
    cv.rect(b.x, b.y, b.w, b.h, kWalk);
    Box g{b.x + 2, b.y + 2, b.w - 4, b.h - 4};
    // Without trees, because the paths and pond are drawn over the grass next; the loop below
    // plants trees around them and takes no second try for a rejected spot.
    lawn(cv, g, rng, false);
    float cx = g.x + g.w * 0.55f, cy = g.y + g.h * 0.45f;
    // paths crossing to the middle of each side, a pond, trees
    cv.line({float(g.x), cy}, {float(g.x + g.w), cy + 6}, 2.2f, kPath);
    cv.line({cx - 8, float(g.y)}, {cx + 4, float(g.y + g.h)}, 2.2f, kPath);
    cv.ring(cx, cy + 3, 18, 2.2f, kPath);
    cv.ellipse(g.x + g.w * 0.28f, g.y + g.h * 0.72f, 20, 13, shade(kWater, 0.8f));
    cv.ellipse(g.x + g.w * 0.28f, g.y + g.h * 0.72f, 18.5f, 11.5f, kWater);
    cv.ellipse(g.x + g.w * 0.24f, g.y + g.h * 0.68f, 7, 3, rgb(96, 150, 196));
    for (int i = 0; i < 60; i++) {
        int r = rng.irange(2, 4);
        int x = rng.irange(g.x + r + 1, g.x + g.w - r - 2), y = rng.irange(g.y + r + 1, g.y + g.h - r - 2);
        // keep trees off the paths and out of the pond
        float px = g.x + g.w * 0.28f, py = g.y + g.h * 0.72f;
        // The pond's outer ellipse is 20 x 13; four more pixels each way leave room for the
        // largest crown, radius 4.
        float u = (x - px) / 24.0f, v = (y - py) / 17.0f;
        if (u * u + v * v < 1) continue;
        if (std::fabs(std::hypot(x - cx, y - cy - 3) - 18) < r + 2) continue;
        // These tests repeat the geometry of the ring and the two paths drawn above, so change
        // both together. This path drops 6 rows across the lawn: halfway it lies at cy + 3, and a
        // tree of radius 3 must stay 5 rows away.
        if (std::fabs((y - cy) - (x - g.x) * 6.0f / g.w) < r + 2) continue;
        if (std::fabs((x - (cx - 8)) - (y - g.y) * 12.0f / g.h) < r + 2) continue;
        tree(cv, x, y, r, rng);
    }
}

void street_markings(Canvas& cv, const std::vector<Band>& hs, const std::vector<Band>& vs)
{
    // The margin of 3 covers the zebra crossings beside each street, so the centre dashes stop
    // before them.
    auto in_any = [](const std::vector<Band>& bs, int v) {
        for (const Band& b : bs)
            if (v >= b.lo - 3 && v < b.hi + 3) return true;
        return false;
    };
    for (const Band& b : hs) {
        int mid = (b.lo + b.hi) / 2;
        for (int x = 0; x < kW; x++) {
            if (in_any(vs, x)) continue;
            if (x % 6 < 3) cv.put(x, mid, kLine);
        }
    }
    for (const Band& b : vs) {
        int mid = (b.lo + b.hi) / 2;
        for (int y = 0; y < kH; y++) {
            if (in_any(hs, y)) continue;
            if (y % 6 < 3) cv.put(mid, y, kLine);
        }
    }
    // zebra crossings on each side of every crossing
    for (const Band& h : hs)
        for (const Band& v : vs) {
            // Stripes fill every second row of the street. They take columns lo - 3 and lo - 2 on
            // one side and hi + 1 and hi + 2 on the other, one clear pixel from the crossing.
            for (int y = h.lo + 1; y < h.hi - 1; y += 2) {
                cv.rect(v.lo - 3, y, 2, 1, kZebra);
                cv.rect(v.hi + 1, y, 2, 1, kZebra);
            }
            for (int x = v.lo + 1; x < v.hi - 1; x += 2) {
                cv.rect(x, h.lo - 3, 1, 2, kZebra);
                cv.rect(x, h.hi + 1, 1, 2, kZebra);
            }
        }
}
}  // namespace

void make_ground(const std::string& gfx)
{
    Canvas cv(kW, kH);
    std::vector<Band> hs, vs;
    for (float y : kStreetsY) hs.push_back(band(y));
    for (float x : kStreetsX) vs.push_back(band(x));

    // asphalt everywhere first; blocks are laid over it, leaving the streets
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            cv.put(x, y, value_noise(x / 2.0f, y / 2.0f, 3) > 0.7f ? kAsphaltDark : kAsphalt);

    // Becomes a flat list of block starts and ends, here 0, 43, 59, 91, 107, 252, 268, 300, 316,
    // 462 for x. Even entries start a block, the next one ends it, and the gaps between pairs are
    // the streets.
    std::vector<int> xs = {0}, ys = {0};
    for (const Band& b : vs) xs.push_back(b.lo), xs.push_back(b.hi);
    for (const Band& b : hs) ys.push_back(b.lo), ys.push_back(b.hi);
    xs.push_back(kW);
    ys.push_back(kH);

    // One generator serves all blocks in row order, so an added or dropped draw in one block
    // changes every random choice after it.
    Rng rng(1955);
    for (int by = 0; by < 5; by++)
        for (int bx = 0; bx < 5; bx++) {
            // For bx = 1 the x edges are entries 2 and 3, 59 and 91, a block 32 pixels wide.
            Box b{xs[2 * bx], ys[2 * by], xs[2 * bx + 1] - xs[2 * bx], ys[2 * by + 1] - ys[2 * by]};
            bool thug_corner = (bx == 1 || bx == 3) && (by == 1 || by == 3);
            if (thug_corner) {
                cv.rect(b.x, b.y, b.w, b.h, kWalk);
                plaza(cv, {b.x + 2, b.y + 2, b.w - 4, b.h - 4}, rng);
            } else if (bx == 2 && by == 2) {
                park(cv, b, rng);
            } else {
                city_block(cv, b, rng);
            }
            // curb lines where the pavement meets the road
            for (int x = b.x; x < b.x + b.w; x++) {
                // Drawn after the block's contents, which would cover it. Sides on the picture's
                // edge get no curb, since no street runs there.
                if (b.y > 0) cv.put(x, b.y, kCurb);
                if (b.y + b.h < kH) cv.put(x, b.y + b.h - 1, kCurb);
            }
            for (int y = b.y; y < b.y + b.h; y++) {
                if (b.x > 0) cv.put(b.x, y, kCurb);
                if (b.x + b.w < kW) cv.put(b.x + b.w - 1, y, kCurb);
            }
        }
    street_markings(cv, hs, vs);
    save_or_die(cv, gfx + "/ground.png");
}
