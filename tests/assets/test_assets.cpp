// What the game relies on in its pictures and sounds: sizes and cell layouts,
// the wicked thoughts where the scoring table has them, streets where people
// walk, people over their shadows, the bubble around its emoji, sounds that load
// and are heard, and the same bytes from every run of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>  // mkdtemp
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asset_run.h"
#include "game_state.h"
#include "platform/asset_check.h"
#include "raylib.h"

namespace {

// Set once by Generated::SetUp before the first test runs and only read after that. Each picture
// and sound path in these tests is built on it, so no test may write below it.
std::string g_dir;

// GoogleTest runs SetUp once before all tests and TearDown once after them, so the tests share a
// single run of the generator instead of paying for one each.
class Generated : public ::testing::Environment {
public:
    void SetUp() override
    {
        SetTraceLogLevel(LOG_WARNING);
        g_dir = generate_assets();
    }
    void TearDown() override
    {
        // The directory stays empty as a string if generation never returned one, and then there
        // is nothing to remove. The quotes keep the path a single word for the shell.
        if (!g_dir.empty()) std::system(("rm -rf '" + g_dir + "'").c_str());
    }
};
// The initializer runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it; deleting it here as well would free it
// twice.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Generated);

// A decoded picture, row by row from the top left, so pixel (x, y) is at y * w + x. The accessors
// do no bounds check: callers must keep x below w and y below h.
struct Pic {
    int w = 0, h = 0;
    std::vector<Color> px;
    Color at(int x, int y) const { return px[size_t(y) * w + x]; }
    int alpha(int x, int y) const { return at(x, y).a; }
    // luminance 0..1 of the pixel composited over black
    float lum(int x, int y) const
    {
        // Opaque white gives 1.0 and white at alpha 128 gives about 0.5. A fully transparent pixel
        // gives 0 whatever its colour, so it counts as dark.
        Color c = at(x, y);
        return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f * (c.a / 255.0f);
    }
};

// Copies the pixels into a Pic and frees both raylib buffers, so callers have nothing to release.
// A picture that does not load is reported as a non-fatal failure and comes back as 0 by 0 with no
// pixels.
Pic load(const std::string& name)
{
    Pic p;
    Image img = LoadImage((g_dir + "/gfx/" + name).c_str());
    if (!img.data) {
        ADD_FAILURE() << "cannot load " << name;
        return p;
    }
    p.w = img.width;
    p.h = img.height;
    // Converts whatever pixel format the file has to 8-bit RGBA, so the tests can read alpha even
    // from a picture stored without it.
    Color* c = LoadImageColors(img);
    p.px.assign(c, c + size_t(p.w) * p.h);
    UnloadImageColors(c);
    UnloadImage(img);
    return p;
}

// A file that cannot be opened gives an empty vector and no error. Two missing files therefore
// compare equal, which is why callers that compare contents also check for emptiness.
std::vector<unsigned char> bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// ------------------------------------------------------------------ sizes

struct Size {
    const char* file;
    // Both ends are allowed; equal minimum and maximum demand one exact size.
    int min_w, max_w, min_h, max_h;
};

TEST(AssetFiles, EveryPictureHasTheSizeTheDrawingCodeReadsItAt)
{
    // The width of foodage.png is 123 cells of 32 pixels with one gap column between neighbours:
    // 33 * 122 + 32 = 4058.
    const Size sizes[] = {
        {"foodage.png", 33 * 122 + 32, 33 * 122 + 32, 32, 32},
        {"ground.png", 462, 462, 512, 512},
        {"actors.png", 64, 64, 48, 48},
        {"shadow.png", 1, 16, 1, 16},
        {"thought_bubble.png", 64, 64, 64, 64},
        {"lightning.png", 40, 40, 256, 256},
        {"tornado.png", 40, 40, 16, 16},
        {"tornado_top.png", 40, 40, 16, 16},
        {"top_icons.png", 128, 128, 32, 32},
        {"marks.png", 16, 16, 32, 32},
        {"arrow_4x.png", 8, 64, 8, 64},
        {"game_over.png", 386, 386, 256, 256},
        {"happy_tex.png", 64, 64, 32, 32},
        // drawn twice their size centred on (640, 480): the title inside the
        // screen, the tutorial clear of the ticker bar at y 900
        {"title.png", 100, 640, 20, 420},
        {"tutorial.png", 300, 640, 200, 420},
        // the window's icons, which the game takes only at their own sizes
        {"icon_16.png", 16, 16, 16, 16},
        {"icon_32.png", 32, 32, 32, 32},
        {"icon_48.png", 48, 48, 48, 48},
        {"icon_64.png", 64, 64, 64, 64},
        {"icon_128.png", 128, 128, 128, 128},
    };
    for (const Size& s : sizes) {
        Pic p = load(s.file);
        EXPECT_GE(p.w, s.min_w) << s.file;
        EXPECT_LE(p.w, s.max_w) << s.file;
        EXPECT_GE(p.h, s.min_h) << s.file;
        EXPECT_LE(p.h, s.max_h) << s.file;
    }
}

TEST(AssetFiles, SheetCellsAreAllDrawn)
{
    struct Cells {
        const char* file;
        // Cells lie side by side from the left edge with no gap, so cell k covers columns k *
        // cell_w up to but not including (k + 1) * cell_w.
        int cell_w, cell_h, count;
    };
    const Cells sheets[] = {
        {"top_icons.png", 32, 32, 4},
        {"marks.png", 8, 32, 2},
        {"tornado.png", 40, 16, 1},
        {"tornado_top.png", 40, 16, 1},
        {"lightning.png", 40, 256, 1},
    };
    for (const Cells& s : sheets) {
        Pic p = load(s.file);
        for (int k = 0; k < s.count; k++) {
            int ink = 0;
            for (int y = 0; y < s.cell_h; y++)
                for (int x = k * s.cell_w; x < (k + 1) * s.cell_w; x++) ink += p.alpha(x, y) > 128;
            // More than an eighth of the cell must be mostly opaque: over 128 pixels for a 32 by
            // 32 icon, over 32 for an 8 by 32 mark.
            EXPECT_GT(ink, s.cell_w * s.cell_h / 8) << s.file << " cell " << k;
        }
    }
}

TEST(AssetFiles, TitleAndPointerStandOnTransparency)
{
    Pic t = load("title.png");
    EXPECT_EQ(t.alpha(0, 0), 0);
    EXPECT_EQ(t.alpha(t.w - 1, t.h - 1), 0);
    EXPECT_GT(t.alpha(t.w / 2, t.h / 2), 0);

    Pic a = load("arrow_4x.png");
    EXPECT_EQ(a.alpha(0, 0), 255) << "the pointer's tip is its hot spot, the top-left pixel";
    EXPECT_EQ(a.alpha(a.w - 1, 0), 0);
}

// ------------------------------------------------------------------ thoughts

TEST(Thoughts, EveryCellIsDrawnAndTheGapsAreClear)
{
    Pic p = load("foodage.png");
    for (int k = 0; k < 123; k++) {
        int ink = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 33 * k; x < 33 * k + 32; x++) ink += p.alpha(x, y) > 128;
        EXPECT_GT(ink, 200) << "cell " << k;
        // The last cell has no gap after it: column 33 * 122 + 32 = 4058 is already past the right
        // edge.
        if (k < 122)
            for (int y = 0; y < 32; y++) EXPECT_EQ(p.alpha(33 * k + 32, y), 0) << "gap after cell " << k;
    }
}

TEST(Thoughts, WickedCellsAreTheScoringTablesAndKnownPictures)
{
    std::ifstream m(g_dir + "/manifest.txt");
    ASSERT_TRUE(m) << "no manifest";
    // Noto draws its pistol as a water toy and its ghost as cute: never wicked.
    const std::set<unsigned> never_wicked = {0x1F52B, 0x1F47B};
    const std::set<unsigned> weapons_and_death = {0x1F52A, 0x1F5E1, 0x2694, 0x1FA93, 0x1F3F9, 0x1F4A3, 0x1F480, 0x2620};
    std::set<unsigned> seen;
    int cell, flag, rows = 0, wicked = 0, weapons = 0;
    std::string hex;
    // Each row holds a cell number, a code point in hex and a 0 or 1 flag. Reading stops at the
    // end of the file or at the first field that does not parse, so a manifest cut short shows up
    // in the row count below.
    while (m >> cell >> hex >> flag) {
        unsigned cp = unsigned(std::stoul(hex, nullptr, 16));
        // Cells must count up from 0 with none skipped or repeated. The check is fatal because
        // cell is the index into emoji_value on the next line.
        ASSERT_EQ(cell, rows) << "cells out of order";
        EXPECT_EQ(flag, emoji_value[cell] ? 1 : 0) << "cell " << cell;
        EXPECT_TRUE(seen.insert(cp).second) << "U+" << hex << " used twice";
        if (flag) {
            wicked++;
            EXPECT_FALSE(never_wicked.count(cp)) << "cell " << cell << " U+" << hex;
            // Code points are checked to be unique, so this total reaches the size of the set only
            // when each of its members appears once as a wicked cell.
            weapons += int(weapons_and_death.count(cp));
        } else {
            EXPECT_FALSE(weapons_and_death.count(cp)) << "innocent cell " << cell << " shows U+" << hex;
        }
        rows++;
    }
    EXPECT_EQ(rows, 123);
    EXPECT_EQ(wicked, 34);
    EXPECT_EQ(weapons, int(weapons_and_death.size())) << "the plain weapons and skulls are all wicked thoughts";
    EXPECT_EQ(emoji_value[0], 1) << "cell 0, the thugs' thought, must read as wicked";
}

// ------------------------------------------------------------------ ground

// Dark, unsaturated: road surface (lane paint and zebras are a small share).
bool asphalt(Color c)
{
    // Grey means the channels lie close together: (60, 62, 70) passes with a spread of 10, while
    // (60, 60, 90) fails with a spread of 30.
    int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
    return lo >= 40 && hi <= 100 && hi - lo <= 16;
}

TEST(Ground, StreetsRunTheWholeCityWhereThePeopleWalk)
{
    Pic g = load("ground.png");
    // The column bands below are fixed world positions and reach picture column (2313 + 50) / 7.5
    // = 315, so the width has to be right before they are indexed.
    ASSERT_EQ(g.w, 462);
    // walkers start on these lines with up to 50 world pixels of jitter and walk
    // straight along them; the ground is drawn 7.5 times enlarged
    const float rows[] = {1170, 1555, 2887, 3272}, cols[] = {380, 745, 1948, 2313};
    // Marks the picture columns and rows covered by the walking bands. The last part of the test
    // uses them to tell streets from blocks, so both loops must have run first.
    std::vector<bool> street_x(size_t(g.w)), street_y(size_t(g.h));
    for (float c : rows) {
        // World to picture pixels, cut to whole numbers: the line at 1170 covers world 1120 to
        // 1220, which is picture rows 149 to 162, both included.
        int y0 = int((c - 50) / 7.5f), y1 = int((c + 50) / 7.5f);
        int road = 0, all = 0;
        for (int y = y0; y <= y1; y++) {
            street_y[size_t(y)] = true;
            // The comma keeps both counts in the one loop body: each pixel adds 1 to all, and 1 to
            // road only if it is asphalt.
            for (int x = 0; x < g.w; x++) road += asphalt(g.at(x, y)), all++;
        }
        // The share left over allows for paint and crossings. For the band of 14 rows, 14 * 462 =
        // 6468 pixels, of which more than 5174 must be asphalt.
        EXPECT_GT(road, all * 80 / 100) << "horizontal street at world y " << c;
    }
    for (float c : cols) {
        int x0 = int((c - 50) / 7.5f), x1 = int((c + 50) / 7.5f);
        int road = 0, all = 0;
        for (int x = x0; x <= x1; x++) {
            street_x[size_t(x)] = true;
            for (int y = 0; y < g.h; y++) road += asphalt(g.at(x, y)), all++;
        }
        EXPECT_GT(road, all * 80 / 100) << "vertical street at world x " << c;
    }
    // and the blocks between them are something else: roofs, parks, plazas
    int road = 0, all = 0;
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) {
            // Widens each band by three picture pixels on both sides, about 22 world pixels, so
            // road surface just beyond the walking band is not counted as part of a block. The
            // range tests come before the indexing and keep it inside the marks at the picture's
            // edges.
            bool near_street = false;
            for (int d = -3; d <= 3; d++)
                near_street = near_street || (x + d >= 0 && x + d < g.w && street_x[size_t(x + d)]) ||
                              (y + d >= 0 && y + d < g.h && street_y[size_t(y + d)]);
            if (near_street) continue;
            road += asphalt(g.at(x, y));
            all++;
        }
    EXPECT_LT(road, all * 30 / 100);
}

// ------------------------------------------------------------------ people

struct Centroid {
    // Position and extent are relative to the cell's own corner, not to the sheet. With nothing
    // drawn, mass stays 0 and top stays 99 above bottom at -1.
    float x = 0, y = 0, mass = 0;
    int top = 99, bottom = -1;
};

// Weights each pixel by its opacity, so a soft edge pulls the centre less than a solid pixel. The
// caller must pass a cell that lies wholly inside the picture.
Centroid centroid(const Pic& p, int x0, int y0, int w, int h)
{
    Centroid c;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float a = p.alpha(x0 + x, y0 + y) / 255.0f;
            if (a <= 0) continue;
            // Measures to the middle of the pixel: a fully opaque cell 8 wide has its centre at
            // 4.0, and ink in column 3 alone gives 3.5.
            c.x += (x + 0.5f) * a;
            c.y += (y + 0.5f) * a;
            c.mass += a;
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
        }
    if (c.mass > 0) c.x /= c.mass, c.y /= c.mass;
    return c;
}

TEST(People, EveryDrawnPoseIsThere)
{
    Pic a = load("actors.png");
    // Only these rows and columns have to hold a pose; row 3 and columns 0 and 4 may be blank. The
    // mass must exceed 12 of the cell's 64 pixels.
    for (int row : {0, 1, 2, 4, 5})
        for (int col : {1, 2, 3, 5, 6, 7}) EXPECT_GT(centroid(a, col * 8, row * 8, 8, 8).mass, 12) << row << "," << col;
}

TEST(People, WalkersStandOnTheirShadowsFacingEitherWay)
{
    // A cell column c lands on world x - 4 + 4c, mirrored on x + 28 - 4c; the
    // shadow's column s on x + 4s, or x - 4 + 4s when mirrored. Both agree only
    // when the body is centred on cell column 4.5 and the shadow on 3.5.
    Pic s = load("shadow.png");
    // The whole picture is one shadow, so its centre is measured over its full size.
    Centroid sh = centroid(s, 0, 0, s.w, s.h);
    ASSERT_GT(sh.mass, 0);
    EXPECT_NEAR(sh.x, 3.5f, 0.25f);
    // shadow row r lies under sprite row r + 1: at the feet (row 7) and below,
    // not over the legs and body
    EXPECT_GE(sh.top + 1, 7);
    EXPECT_GE(sh.bottom + 1, 8);

    Pic a = load("actors.png");
    for (int row : {0, 1, 2, 4, 5})
        for (int col : {1, 2}) {
            Centroid b = centroid(a, col * 8, row * 8, 8, 8);
            // With the body at 4.5 these give 14 and 10; a shadow at 3.5 gives 4 * 3.5 = 14 and -4
            // + 14 = 10, so both facings match. The tolerance of 3 world pixels is three quarters
            // of a sprite pixel.
            float right = -4 + 4 * b.x, left = 28 - 4 * b.x;  // body centre, world offset from x
            EXPECT_NEAR(right, 4 * sh.x, 3.0f) << "row " << row << " frame " << col << " facing right";
            EXPECT_NEAR(left, -4 + 4 * sh.x, 3.0f) << "row " << row << " frame " << col << " facing left";
            EXPECT_EQ(b.bottom, 7) << "feet on the bottom row, over the shadow";
        }
}

TEST(People, BubbleFramesTheEmojiAndPointsDownLeftToThePerson)
{
    Pic b = load("thought_bubble.png");
    // the emoji is drawn over source (5, 5)-(37, 37): all of it on the cloud
    for (int y = 5; y < 37; y++)
        for (int x = 5; x < 37; x++) ASSERT_EQ(b.alpha(x, y), 255) << x << "," << y;
    // below the cloud only the tail: left of the middle, ending above the head
    // of the person, whose sprite top is at about source y 52
    int lowest = -1, lowest_x = -1;
    for (int y = 47; y < 64; y++)
        for (int x = 0; x < 64; x++)
            if (b.alpha(x, y) >= 128) {
                EXPECT_LT(x, 24) << "tail pixel at " << x << "," << y;
                // Rows are scanned downwards and each from left to right, so after the loops these
                // hold the rightmost solid pixel of the lowest tail row.
                lowest = y, lowest_x = x;
            }
    // A bubble with no tail leaves lowest at -1 and fails here.
    EXPECT_GE(lowest, 48);
    EXPECT_LE(lowest, 54);
    EXPECT_LT(lowest_x, 16);
    EXPECT_EQ(b.alpha(63, 63), 0);
    EXPECT_EQ(b.alpha(63, 0), 0);
}

// ------------------------------------------------------------------ powers and screens

TEST(Powers, BoltReachesFromTheTopOfItsCellToTheStrikePoint)
{
    Pic l = load("lightning.png");
    for (int y = 0; y < 252; y++) {
        int brightest = 0;
        for (int x = 0; x < l.w; x++) brightest = std::max(brightest, l.alpha(x, y));
        // One strong pixel per row is enough, so the bolt may zigzag but not break. The last four
        // rows of the 256 are not checked.
        ASSERT_GT(brightest, 200) << "gap in the bolt at row " << y;
    }
    EXPECT_GT(l.alpha(20, 250), 200) << "the flash at the bottom centre, on the strike point";
}

TEST(Screens, SummaryPanelAndPromptSitOnDarkGround)
{
    Pic g = load("game_over.png");
    // the panel (23, 43)-(363, 213) is tiled over at 80 %, its texts in white and
    // gold; the prompt line at y 238..246 sits on the picture itself
    for (int y = 43; y < 213; y += 3)
        for (int x = 23; x < 363; x += 3) ASSERT_LT(g.lum(x, y), 0.15f) << x << "," << y;
    // Unlike the panel, which is sampled at every third pixel, the band around the prompt is
    // checked pixel by pixel and may be somewhat brighter.
    for (int y = 237; y < 248; y++)
        for (int x = 70; x < 316; x++) ASSERT_LT(g.lum(x, y), 0.25f) << x << "," << y;
    EXPECT_EQ(g.alpha(193, 2), 255) << "the frame is solid";
}

TEST(Screens, PanelTileIsQuietAndSeamless)
{
    Pic t = load("happy_tex.png");
    ASSERT_EQ(t.w, 64);
    // The starting values are the wrong way round on purpose, so the first pixel replaces both.
    float lo = 1, hi = 0, sum = 0;
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++) {
            ASSERT_EQ(t.alpha(x, y), 255);
            lo = std::min(lo, t.lum(x, y)), hi = std::max(hi, t.lum(x, y)), sum += t.lum(x, y);
        }
    EXPECT_LT(hi - lo, 0.12f) << "low contrast under white text";
    EXPECT_LT(sum / (t.w * t.h), 0.3f) << "dark under white text";
    // across the wrap the step is no bigger than between neighbours inside
    auto step = [&](int x0, int y0, int x1, int y1) { return std::fabs(t.lum(x0, y0) - t.lum(x1, y1)); };
    // inner is the largest brightness step between neighbours inside the tile, wrap the largest
    // between opposite edges, which touch when the tile repeats. Both directions feed the same two
    // maxima.
    float inner = 0, wrap = 0;
    for (int y = 0; y < t.h; y++) {
        for (int x = 0; x + 1 < t.w; x++) inner = std::max(inner, step(x, y, x + 1, y));
        wrap = std::max(wrap, step(t.w - 1, y, 0, y));
    }
    for (int x = 0; x < t.w; x++) {
        for (int y = 0; y + 1 < t.h; y++) inner = std::max(inner, step(x, y, x, y + 1));
        wrap = std::max(wrap, step(x, t.h - 1, x, 0));
    }
    EXPECT_LE(wrap, inner + 1e-6f);
}

// ------------------------------------------------------------------ sounds

struct WavInfo {
    // Everything stays 0 when the file is not a RIFF/WAVE file, so the format check in the tests
    // fails for it.
    unsigned riff_size = 0, format = 0, channels = 0, rate = 0, bits = 0, data_size = 0;
    std::vector<short> samples;
};

// Reads an n-byte little-endian number, starting from its highest byte: the bytes 0x10 0x27 give
// 0x2710, or 10000. The caller must make sure that at + n does not pass the end of b.
unsigned le(const std::vector<unsigned char>& b, size_t at, int n)
{
    unsigned v = 0;
    for (int i = n - 1; i >= 0; i--) v = (v << 8) | b[at + size_t(i)];
    return v;
}

WavInfo parse_wav(const std::vector<unsigned char>& b)
{
    WavInfo w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    w.riff_size = le(b, 4, 4);
    // Walks the chunks after the 12-byte header. Each has a 4-byte name, a 4-byte size and then
    // its contents at offset 8, so chunks of other kinds are stepped over.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        unsigned size = le(b, at + 4, 4);
        if (id == "fmt ") {
            w.format = le(b, at + 8, 2);
            w.channels = le(b, at + 10, 2);
            w.rate = le(b, at + 12, 4);
            w.bits = le(b, at + 22, 2);
        } else if (id == "data") {
            w.data_size = size;
            // Both bytes of a sample must lie inside the file. Data cut short gives fewer samples
            // than data_size promises, which the comparison of the two in the sound test catches.
            for (size_t i = 0; i + 1 < size && at + 9 + i < b.size(); i += 2) w.samples.push_back(short(le(b, at + 8 + i, 2)));
        }
        // Chunks are padded to an even length, and the padding is not part of size: a chunk of
        // size 5 takes 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return w;
}

struct Heard {
    double rms;
    // Half the number of sign changes per second, which is the frequency in Hz for a plain tone.
    double crossings_per_s;
    double seconds;
};

Heard listen(const WavInfo& w)
{
    double sq = 0;
    long cross = 0;
    for (size_t i = 0; i < w.samples.size(); i++) {
        double v = w.samples[i] / 32768.0;
        sq += v * v;
        // Zero counts as positive, so a wave that touches zero and rises again adds no crossing.
        if (i && ((w.samples[i] < 0) != (w.samples[i - 1] < 0))) cross++;
    }
    // Counting at least one sample, and a rate of at least 1 below, keeps the divisions defined
    // for an empty or unreadable sound, which then measures as silent.
    double n = double(std::max<size_t>(1, w.samples.size()));
    double s = n / std::max(1u, w.rate);
    // A cycle crosses zero twice, hence the halving: a 440 Hz tone makes about 880 crossings in a
    // second and reports 440.
    return {std::sqrt(sq / n), cross / s / 2, s};
}

std::string sound(int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d.wav", n);
    return g_dir + "/sfx/" + name;
}

TEST(Sounds, AllThirteenAre16BitMonoPcmThatRaylibLoads)
{
    for (int n = 1; n <= 13; n++) {
        std::vector<unsigned char> b = bytes(sound(n));
        WavInfo w = parse_wav(b);
        // The RIFF size leaves out the first 8 bytes, the tag and the size field itself.
        EXPECT_EQ(w.riff_size, b.size() - 8) << n;
        EXPECT_EQ(w.format, 1u) << n;
        EXPECT_EQ(w.channels, 1u) << n;
        EXPECT_EQ(w.bits, 16u) << n;
        EXPECT_EQ(w.data_size, w.samples.size() * 2) << n;
        Heard h = listen(w);
        EXPECT_GT(h.rms, 0.1) << n << " is too quiet";
        EXPECT_GT(h.seconds, 0.05) << n;
        EXPECT_LT(h.seconds, 2.5) << n;

        Wave rl = LoadWave(sound(n).c_str());
        EXPECT_EQ(rl.channels, 1u) << n;
        EXPECT_EQ(rl.sampleSize, 16u) << n;
        EXPECT_EQ(rl.sampleCount, w.samples.size()) << n;
        UnloadWave(rl);
    }
}

TEST(Sounds, EachIsShapedForHowTheGamePlaysIt)
{
    struct Shape {
        int slot;
        double min_rms, min_hz, max_hz;
        const char* why;
    };
    // A lower limit of 0 or an upper limit of 1e9 leaves that side open.
    const Shape shapes[] = {
        {1, 0.1, 0, 400, "the strike is sped up as much as 2.9 times: it must start low"},
        {10, 0.4, 1500, 1e9, "slow time on plays at 5 % volume and half speed: bright and dense"},
        {11, 0.4, 1500, 1e9, "slow time off plays at 5 % volume and a third of its speed: bright and dense"},
        {3, 0.3, 600, 3000, "the clock beep plays at 20 % volume: a clear mid tone"},
    };
    for (const Shape& s : shapes) {
        Heard h = listen(parse_wav(bytes(sound(s.slot))));
        EXPECT_GE(h.rms, s.min_rms) << s.why;
        EXPECT_GE(h.crossings_per_s, s.min_hz) << s.why;
        EXPECT_LE(h.crossings_per_s, s.max_hz) << s.why;
    }
    // five different cries, so a crowd hit by a tornado does not sound like one voice
    std::set<std::vector<short>> cries;
    // A set keeps one copy of equal sample lists, so two identical cries would leave fewer than
    // five.
    for (int n = 5; n <= 9; n++) cries.insert(parse_wav(bytes(sound(n))).samples);
    EXPECT_EQ(cries.size(), 5u);
}

// ------------------------------------------------------------------ checked loading

// The game checks every file before raylib sees it: what the generator makes must
// pass, and reach raylib as the very bytes raylib's own loaders would read.
TEST(CheckedLoading, EveryPictureAndSoundPassesItsCheckAndDecodesAsRaylibsOwnLoadersDo)
{
    const char* pictures[] = {"16x_bubble.png", "foodage.png", "ground.png", "actors.png", "shadow.png",
                              "thought_bubble.png", "lightning.png", "tornado.png", "tornado_top.png", "top_icons.png",
                              "marks.png", "arrow_4x.png", "title.png", "tutorial.png", "game_over.png", "happy_tex.png",
                              "icon_16.png", "icon_32.png", "icon_48.png", "icon_64.png", "icon_128.png"};
    for (const char* name : pictures) {
        const std::string path = g_dir + "/gfx/" + name;
        Image own = LoadImage(path.c_str()), checked = load_checked_image(path.c_str());
        ASSERT_NE(checked.data, nullptr) << name;
        EXPECT_EQ(checked.width, own.width) << name;
        EXPECT_EQ(checked.height, own.height) << name;
        // The byte count for the comparison comes from own's format, so the formats must agree
        // before the pixels are compared.
        ASSERT_EQ(checked.format, own.format) << name;
        const int n = GetPixelDataSize(own.width, own.height, own.format);
        EXPECT_EQ(std::memcmp(checked.data, own.data, size_t(n)), 0) << name;
        UnloadImage(own);
        UnloadImage(checked);
    }
    // The font's layout, as raylib's font scan reads it.
    Image font = load_checked_image((g_dir + "/gfx/16x_bubble.png").c_str());
    Color* px = LoadImageColors(font);
    int glyphs = 0;
    // A null result means the grid was accepted. The 95 glyphs are the printable ASCII characters,
    // space to tilde.
    EXPECT_EQ(check_font_grid(px, font.width, font.height, &glyphs), nullptr);
    EXPECT_EQ(glyphs, 95);
    UnloadImageColors(px);
    UnloadImage(font);

    for (int n = 1; n <= 13; n++) {
        const std::vector<unsigned char> b = bytes(sound(n));
        Wave own = LoadWave(sound(n).c_str()), checked = {};
        // Null means the sound was accepted. The check is fatal because the comparisons below read
        // what it put in checked.
        ASSERT_EQ(decode_checked_wav(b.data(), b.size(), &checked), nullptr) << n;
        EXPECT_EQ(checked.sampleCount, own.sampleCount) << n;
        EXPECT_EQ(checked.sampleRate, own.sampleRate) << n;
        EXPECT_EQ(checked.channels, own.channels) << n;
        // Two bytes per 16-bit sample.
        EXPECT_EQ(std::memcmp(checked.data, own.data, own.sampleCount * 2), 0) << n;
        UnloadWave(own);
        UnloadWave(checked);
    }
}

// ------------------------------------------------------------------ icons

// The menu's icon at every hicolor size the package installs, and the window's
// the very same pictures: the player sees one icon wherever the game shows.
TEST(Icons, TheMenusComeAtEveryHicolorSizeAndTheWindowsAreTheSamePictures)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vextorm-icons.XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    const std::string dir = made;
    // ASSET_GENERATOR is a string literal supplied as a macro and joined to its neighbours by the
    // compiler. The run must exit with 0 before its pictures are read.
    ASSERT_EQ(std::system(("'" ASSET_GENERATOR "' --icons '" + dir + "'").c_str()), 0);
    for (int side : {16, 32, 48, 64, 128, 256, 512}) {
        const std::string path = dir + "/vextorm_" + std::to_string(side) + ".png";
        Image img = LoadImage(path.c_str());
        EXPECT_EQ(img.width, side) << path;
        EXPECT_EQ(img.height, side) << path;
        UnloadImage(img);
    }
    // The window has no icon at 256 or 512, so only the sizes both sets share are compared, byte
    // for byte.
    for (int side : {16, 32, 48, 64, 128}) {
        const std::vector<unsigned char> menu = bytes(dir + "/vextorm_" + std::to_string(side) + ".png");
        EXPECT_FALSE(menu.empty()) << side;
        EXPECT_TRUE(menu == bytes(g_dir + "/gfx/icon_" + std::to_string(side) + ".png")) << side;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ------------------------------------------------------------------ determinism

TEST(Determinism, ASecondRunWritesTheSameBytes)
{
    std::string again = generate_assets();
    std::vector<std::string> files = {
        "gfx/16x_bubble.png", "gfx/foodage.png", "gfx/ground.png", "gfx/actors.png", "gfx/shadow.png",
        "gfx/thought_bubble.png", "gfx/lightning.png", "gfx/tornado.png", "gfx/tornado_top.png", "gfx/top_icons.png",
        "gfx/marks.png", "gfx/arrow_4x.png", "gfx/title.png", "gfx/tutorial.png", "gfx/game_over.png",
        "gfx/happy_tex.png", "gfx/icon_16.png", "gfx/icon_32.png", "gfx/icon_48.png", "gfx/icon_64.png",
        "gfx/icon_128.png", "manifest.txt"};
    // Only the last seven characters, such as 001.wav, are kept, because sound() puts the first
    // run's directory in front and the list needs paths that fit either run.
    for (int n = 1; n <= 13; n++) files.push_back("sfx/" + sound(n).substr(sound(n).size() - 7));
    for (const std::string& f : files) {
        std::vector<unsigned char> a = bytes(g_dir + "/" + f), b = bytes(again + "/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == b) << f << " differs between two runs";
    }
    // TearDown removes only the shared directory, so this test clears away its own.
    std::system(("rm -rf '" + again + "'").c_str());
}

}  // namespace
