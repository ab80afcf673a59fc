// The full-screen pictures: the title logo, the tutorial card, the end-of-round
// frame and the tile that scrolls behind the round's summary.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets.h"

namespace {
// Paints four fixed-size pictures and writes them out as PNG files through make_screens, the one
// function here visible to other files. Each picture function builds and returns its own Canvas,
// and the colours below are the only state they share. Painting runs from back to front, so a
// later call covers an earlier one and moving calls around changes the result. Positions are plain
// pixel numbers chosen by hand: text is neither wrapped nor checked against its box, so a longer
// caption or a moved block means adjusting its neighbours too.
const Rgba kInk = rgb(24, 14, 48);
const Rgba kYellow = rgb(253, 249, 0);
const Rgba kGold = rgb(255, 203, 0);
const Rgba kWhite = rgb(255, 255, 255);
const Rgba kSky = rgb(102, 191, 255);

// The distance is measured to the nearest point of the rectangle shrunk by r on every side, then r
// is taken off, so it is negative inside and the corners come out round. Both sides must be at
// least 2 * r long, because std::clamp needs its lower bound not to exceed the upper. The coloured
// button in mouse_icon is right at that limit: 6 wide with r = 3.
void rounded(Canvas& cv, float x0, float y0, float x1, float y1, float r, Rgba c)
{
    cv.fill_sdf(int(x0) - 1, int(y0) - 1, int(x1) + 1, int(y1) + 1, [&](float x, float y) {
        float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return std::hypot(x - cx, y - cy) - r;
    }, c);
}

// Text centred on x = cx.
void centred(const ConsoleFont& f, Canvas& cv, int cx, int y, const std::string& s, int scale, Rgba c)
{
    // The halved width is rounded down, so text of odd width reaches one pixel further right of cx
    // than left.
    f.text(cv, cx - ConsoleFont::width(s, scale) / 2, y, s, scale, c);
}

// The name in chunky blocks built from the console font's pixels, leaning a little,
// with a sunset gradient down the letters and a bevel on every stroke.
Canvas title(const ConsoleFont& f)
{
    const std::string name = "VEXTORM";
    constexpr int kBlock = 8, kGap = 6, kLean = 2;
    int step = 7 * kBlock + kGap;
    // For seven letters step is 62, giving 7 * 62 - 6 + 14 + 24 = 466 by 80. The 24 spare pixels
    // split into 10 before the letters and 14 after, which holds the 3.5 outline plus the shadow's
    // shift of 5.
    Canvas fill(int(name.size()) * step - kGap + 7 * kLean + 24, 7 * kBlock + 24);
    int ox = 10, oy = 10;
    for (size_t i = 0; i < name.size(); i++)
        for (int gy = 0; gy < 7; gy++)
            for (int gx = 0; gx < 7; gx++) {
                if (!f.on(name[i], gx, gy)) continue;
                // The lean moves the top row 12 pixels right and each row below it 2 less, down to
                // 0 at the bottom.
                int x = ox + int(i) * step + gx * kBlock + (6 - gy) * kLean;
                int y = oy + gy * kBlock;
                for (int j = 0; j < kBlock; j++) {
                    float t = (gy * kBlock + j) / float(7 * kBlock - 1);
                    Rgba c = t < 0.55f ? mix(rgb(255, 252, 190), rgb(255, 176, 40), t / 0.55f)
                                       : mix(rgb(255, 130, 40), rgb(226, 36, 112), (t - 0.55f) / 0.45f);
                    // The light and dark edges go only where the stroke has no lit neighbour above
                    // or below, so stacked blocks read as one piece. This asks the font for rows
                    // -1 and 7 as well.
                    if (j < 2 && !f.on(name[i], gx, gy - 1)) c = mix(c, rgb(255, 255, 255), 0.6f);
                    if (j >= kBlock - 2 && !f.on(name[i], gx, gy + 1)) c = mix(c, rgb(110, 10, 60), 0.45f);
                    fill.rect(x, y + j, kBlock + kLean, 1, c);  // the extra width closes the gaps the lean opens
                }
            }
    // The copy gets the same outline as the letters, so the shadow matches their full outer shape.
    Canvas shadow = fill;
    shadow.outline(3.5f, kInk);
    Canvas out(fill.width(), fill.height());
    out.draw(shadow, 5, 5, 1, rgb(0, 0, 0, 150));
    fill.outline(3.5f, kInk);
    out.draw(fill, 0, 0);
    return out;
}

// The dividing lines are painted after the left or right button so that they stay visible over the
// red.
void mouse_icon(Canvas& cv, int x, int y, int button)
{
    // button: 0 left, 1 right, 2 wheel
    rounded(cv, x, y, x + 14, y + 20, 6, rgb(230, 232, 240));
    if (button == 0) rounded(cv, x + 1, y + 1, x + 7, y + 8, 3, rgb(255, 80, 60));
    if (button == 1) rounded(cv, x + 7, y + 1, x + 13, y + 8, 3, rgb(255, 80, 60));
    cv.rect(x + 7, y + 1, 1, 8, rgb(90, 90, 110));
    cv.rect(x + 1, y + 8, 13, 1, rgb(90, 90, 110));
    if (button == 2) cv.rect(x + 6, y + 2, 3, 6, rgb(255, 80, 60));
}

// The darker shape sits 2 pixels lower and shows under the light one as the key's front edge. The
// 8 extra pixels leave 4 on either side of the label.
void key_cap(const ConsoleFont& f, Canvas& cv, int x, int y, const std::string& label)
{
    int w = ConsoleFont::width(label, 1) + 8;
    rounded(cv, x, y + 2, x + w, y + 16, 3, rgb(90, 92, 120));
    rounded(cv, x, y, x + w, y + 14, 3, rgb(226, 228, 238));
    f.text(cv, x + 4, y + 3, label, 1, kInk);
}

// The step of 11 is key_cap's padding of 8 plus a gap of 3, so the two must change together. The
// result is where a further key would start.
int key_caps(const ConsoleFont& f, Canvas& cv, int x, int y, const std::vector<std::string>& keys)
{
    for (const std::string& k : keys) {
        key_cap(f, cv, x, y, k);
        x += ConsoleFont::width(k, 1) + 11;
    }
    return x;
}

Canvas tutorial(const ConsoleFont& f, const EmojiFont& emoji)
{
    constexpr int W = 600, H = 400;
    Canvas cv(W, H);
    rounded(cv, 0, 0, W - 1, H - 1, 14, rgb(255, 203, 0, 255));
    // A radius 3 smaller than the outer one keeps the 3 pixel border even round the corners.
    rounded(cv, 3, 3, W - 4, H - 4, 11, rgb(14, 16, 40, 235));

    centred(f, cv, W / 2, 14, "HOW TO PLAY", 2, kYellow);
    centred(f, cv, W / 2, 38, "You are the storm above the city. Point at a person", 1, kWhite);
    centred(f, cv, W / 2, 50, "to read the thought in their head, then judge them.", 1, kWhite);
    cv.rect(20, 66, W - 40, 1, rgb(255, 203, 0, 120));

    Canvas sheet = actor_sheet();
    // Copies the 8 x 8 cell in the second column of the given row and draws it at 3 x. That makes
    // it 24 pixels wide, which is why the captions start at lx + 32.
    auto sprite = [&](int row, int x, int y) {
        Canvas cell(8, 8);
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) cell.put(i, j, sheet.get(8 + i, row * 8 + j));
        cv.draw(cell, x, y, 3);
    };
    // Seven pictures at a step of 28 end at 22 + 7 * 28 - 4 = 214, well before the column divider
    // at 306.
    auto emoji_row = [&](int x, int y, const std::vector<uint32_t>& cps) {
        for (uint32_t cp : cps) {
            cv.draw(emoji.render(cp, 24), x, y);
            x += 28;
        }
    };

    // rules, left column
    int lx = 22;
    f.text(cv, lx, 78, "STRIKE WICKED THOUGHTS", 1, rgb(120, 255, 120));
    emoji_row(lx, 90, {0x1F52A, 0x1F4A3, 0x1F480, 0x1F608, 0x1F525, 0x1F4B0, 0x1F9DF});
    f.text(cv, lx, 118, "Points for every one you hit.", 1, kWhite);

    f.text(cv, lx, 138, "SPARE THE INNOCENT", 1, rgb(255, 140, 180));
    emoji_row(lx, 150, {0x1F34E, 0x1F338, 0x2764, 0x1F436, 0x26BD, 0x1F9F8, 0x1F366});
    f.text(cv, lx, 178, "Each one costs you, and more", 1, kWhite);
    f.text(cv, lx, 188, "for every innocent in a row.", 1, kWhite);

    sprite(4, lx, 206);
    f.text(cv, lx + 32, 206, "THUGS ARE FAIR GAME", 1, rgb(255, 180, 80));
    f.text(cv, lx + 32, 218, "Muggings cost you points:", 1, kWhite);
    f.text(cv, lx + 32, 228, "stop them before they strike.", 1, kWhite);

    sprite(5, lx, 246);
    f.text(cv, lx + 32, 246, "HIGH-VALUE TARGETS", 1, rgb(210, 150, 255));
    f.text(cv, lx + 32, 258, "count four times. The news", 1, kWhite);
    f.text(cv, lx + 32, 268, "ticker tells you where.", 1, kWhite);

    // controls, right column
    int rx = 318;
    cv.rect(rx - 12, 76, 1, 208, rgb(255, 203, 0, 90));
    f.text(cv, rx, 78, "CONTROLS", 1, kSky);
    mouse_icon(cv, rx, 94, 0);
    f.text(cv, rx + 24, 96, "LEFT CLICK", 1, kYellow);
    f.text(cv, rx + 24, 106, "lightning strike", 1, kWhite);
    mouse_icon(cv, rx, 126, 1);
    f.text(cv, rx + 24, 128, "RIGHT CLICK", 1, kYellow);
    f.text(cv, rx + 24, 138, "tornado", 1, kWhite);
    // The word and the second group are placed from the returned x, so they follow the width of
    // the first group.
    int after = key_caps(f, cv, rx, 160, {"\x18", "\x19", "\x1b", "\x1a"});
    f.text(cv, after + 2, 163, "or", 1, kWhite);
    key_caps(f, cv, after + 24, 160, {"W", "A", "S", "D"});
    f.text(cv, rx, 180, "pan across the city", 1, kWhite);
    mouse_icon(cv, rx, 198, 2);
    f.text(cv, rx + 24, 200, "WHEEL", 1, kYellow);
    f.text(cv, rx + 24, 210, "zoom in and out", 1, kWhite);
    key_cap(f, cv, rx, 230, "SHIFT");
    f.text(cv, rx + 56, 233, "hold to slow time", 1, kWhite);
    f.text(cv, rx, 256, "Strikes and tornadoes come", 1, kWhite);
    f.text(cv, rx, 266, "back after a short while.", 1, kWhite);

    cv.rect(20, 292, W - 40, 1, rgb(255, 203, 0, 120));
    centred(f, cv, W / 2, 306, "YOU HAVE FOUR MINUTES", 2, kGold);
    centred(f, cv, W / 2, 332, "Hold SHIFT when the street gets busy.", 1, kWhite);
    centred(f, cv, W / 2, 362, "PRESS SPACE OR CLICK TO START", 1, kYellow);
    return cv;
}

// 386 x 256, drawn at 2 x centred on the screen. The summary puts a tiled panel
// over (23, 43)-(363, 213) and its texts in the panel and at y 238..246.
Canvas game_over(const ConsoleFont& f)
{
    constexpr int W = 386, H = 256;
    Canvas cv(W, H);
    rounded(cv, 0, 0, W - 1, H - 1, 16, rgb(255, 203, 0));
    rounded(cv, 3, 3, W - 4, H - 4, 13, rgb(230, 60, 90));
    rounded(cv, 5, 5, W - 6, H - 6, 11, rgb(18, 14, 46, 245));
    // the window the panel is drawn into, sunk a little
    cv.rect(19, 39, 348, 178, rgb(255, 203, 0, 200));
    // Leaves 2 pixels of dark margin round the summary's panel on all four sides.
    cv.rect(21, 41, 344, 174, rgb(8, 6, 24));
    // header
    Canvas head(W, 40);
    // This text serves only as a mask: its lit pixels are recoloured in grad by height, with y /
    // 23 running from 0 to 1 over the 24 lines.
    f.text(head, 0, 0, "ROUND OVER", 3, kWhite);
    int hw = ConsoleFont::width("ROUND OVER", 3);
    Canvas grad(W, 40);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < hw; x++)
            if (head.get(x, y).a > 0) grad.put(x, y, mix(rgb(255, 250, 170), rgb(255, 120, 40), y / 23.0f));
    grad.outline(2.0f, kInk);
    cv.draw(grad, (W - hw) / 2, 9);
    // a bolt on either side of the header
    auto bolt = [&](float x, float s) {
        // s = -1 mirrors the shape about x, so the bolts span 40 to 51 and 335 to 346, symmetric
        // about the middle at 193. Mirroring also reverses the order in which the corners run.
        std::vector<Vec2> p = {{x + 6 * s, 8}, {x, 22}, {x + 5 * s, 22}, {x + 2 * s, 34}, {x + 11 * s, 17}, {x + 6 * s, 17}, {x + 10 * s, 8}};
        cv.polygon(p, rgb(255, 226, 40));
    };
    bolt(40, 1);
    bolt(W - 40, -1);
    // the prompt line sits on a darker strip below the panel
    rounded(cv, 60, 232, W - 60, 252, 6, rgb(0, 0, 0, 150));
    return cv;
}

// A quiet tile: dim smiles and sparkles on deep blue, seamless both ways.
Canvas happy_tile()
{
    // The bands repeat every 32 in x + 2 * y. W and 2 * H are both multiples of 32, which makes
    // them meet at the edges; a new size has to keep that.
    constexpr int W = 64, H = 32;
    Canvas cv(W, H);
    cv.clear(rgb(30, 26, 74));
    const Rgba soft = rgb(44, 40, 100);
    const Rgba faint = rgb(38, 34, 90);
    // diagonal bands
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (((x + 2 * y) % 32) < 3) cv.put(x, y, faint);
    // every shape is drawn at all wrapped positions so the edges meet
    auto wrapped = [&](auto draw) {
        // Nine copies are drawn, shifted by a whole tile each way. The smile at (48, 26) has a
        // radius of 6 and runs over the bottom edge; its copy at y = -6 supplies the missing
        // sliver at the top.
        for (int dy = -H; dy <= H; dy += H)
            for (int dx = -W; dx <= W; dx += W) draw(float(dx), float(dy));
    };
    auto smile = [&](float cx, float cy) {
        wrapped([&](float dx, float dy) {
            cv.ring(cx + dx, cy + dy, 6, 1.3f, soft);
            cv.disc(cx + dx - 2.2f, cy + dy - 1.8f, 1.0f, soft);
            cv.disc(cx + dx + 2.2f, cy + dy - 1.8f, 1.0f, soft);
        });
        Canvas mouth(W, H);
        wrapped([&](float dx, float dy) {
            mouth.paint(0, 0, W - 1, H - 1, [&](float x, float y) {
                // The mouth is the lower part of a circle of radius 3.2, centred half a pixel
                // below the face's middle. Coverage is 1 on the circle and fades to 0 about 0.7
                // pixels away: d = 3.5 gives 1 - 0.3 * 1.4 = 0.58.
                float d = std::hypot(x - cx - dx, y - cy - dy - 0.5f);
                bool lower = y > cy + dy + 1;
                return lower ? std::clamp(1.0f - std::fabs(d - 3.2f) * 1.4f, 0.0f, 1.0f) : 0.0f;
            }, soft);
        });
        cv.draw(mouth, 0, 0);
    };
    auto sparkle = [&](float cx, float cy) {
        wrapped([&](float dx, float dy) {
            cv.line({cx + dx - 2.5f, cy + dy}, {cx + dx + 2.5f, cy + dy}, 1.0f, soft);
            cv.line({cx + dx, cy + dy - 2.5f}, {cx + dx, cy + dy + 2.5f}, 1.0f, soft);
        });
    };
    smile(16, 10);
    smile(48, 26);
    sparkle(44, 8);
    sparkle(12, 25);
    sparkle(30, 17);
    sparkle(60, 16);
    return cv;
}
}  // namespace

// The pictures do not depend on one another, so their order is free. The slash is added here, so
// gfx is expected without one at its end.
void make_screens(const ConsoleFont& font, const EmojiFont& emoji, const std::string& gfx)
{
    save_or_die(title(font), gfx + "/title.png");
    save_or_die(tutorial(font, emoji), gfx + "/tutorial.png");
    save_or_die(game_over(font), gfx + "/game_over.png");
    save_or_die(happy_tile(), gfx + "/happy_tex.png");
}
