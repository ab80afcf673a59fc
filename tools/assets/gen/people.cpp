// People: the 8 x 8 sprite sheet, the shadow under them and the thought bubble.
//
// How the game places them (all at 4 x): a body cell covers world x - 4 .. x + 28
// around the ground point and is mirrored inside that box when walking left; the
// shadow's top-left is at x (x - 4 when mirrored), y - 12. A body centred on cell
// column 4.5 and a shadow centred on its column 3.5 therefore line up both ways,
// and shadow rows 6..7 fall on the feet row and just below it.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "assets.h"

namespace {
using Frame = std::vector<std::string>;

// Facing right. Letters: H hair or hat, S skin, E eye, O open mouth, T top,
// A sleeve, s hand, P trousers or skirt, B shoes, K tie or trim, X extra item.
const Frame kStand = {
    "...HHH..",
    "...HSE..",
    "...SSS..",
    "..ATTTA.",
    "..sTTTs.",
    "...PPP..",
    "...P.P..",
    "...B.B..",
};
const Frame kWalk1 = {
    "...HHH..",
    "...HSE..",
    "...SSS..",
    "..ATTTA.",
    "..sTTT.s",
    "...PPP..",
    "..P...P.",
    ".BB...BB",
};
const Frame kWalk2 = {
    "...HHH..",
    "...HSE..",
    "...SSS..",
    "...ATTA.",
    "...sTTs.",
    "...PPP..",
    "....PP..",
    "...BBB..",
};
const Frame kThrown = {
    ".s.....s",
    "..AHHHA.",
    "...SOE..",
    "...TTT..",
    "...TTT..",
    "...PPP..",
    "..P...P.",
    ".B.....B",
};
const Frame kHeld = {
    "..s...s.",
    "..AHHHA.",
    "..AHSEA.",
    "...SOS..",
    "...TTT..",
    "...PPP..",
    "...P.P..",
    "...B.B..",
};
// The thug's two mugging frames: wind up, then the punch.
const Frame kWindUp = {
    "...HHH..",
    "...HSE..",
    "...SSS..",
    ".sATTT..",
    "..ATTTA.",
    "...PPPs.",
    "..P..P..",
    ".BB..BB.",
};
const Frame kPunch = {
    "...HHH..",
    "...HSE..",
    "...SSS..",
    "..ATTTAs",
    "..sTTT..",
    "...PPP..",
    "..P..P..",
    ".BB..BB.",
};

struct Kind {
    std::map<char, Rgba> colours;
    // Pixels laid over frames whose head stands upright (not thrown or held).
    Frame head;
    // When set, every second row of the top is drawn in this colour.
    Rgba stripe{};
};

std::vector<Kind> kinds()
{
    const Rgba skin1 = rgb(240, 190, 150), skin2 = rgb(200, 140, 96), skin3 = rgb(140, 92, 60);
    const Rgba eye = rgb(20, 16, 24), mouth = rgb(120, 20, 30);
    std::vector<Kind> k(6);
    // 0: red-shirted man, brown hair, blue jeans
    k[0].colours = {{'H', rgb(96, 58, 30)}, {'S', skin1}, {'E', eye}, {'O', mouth}, {'T', rgb(222, 52, 52)},
                    {'A', rgb(190, 40, 44)}, {'s', skin1}, {'P', rgb(50, 86, 170)}, {'B', rgb(40, 30, 26)}};
    // 1: woman with long blonde hair and a green dress
    k[1].colours = {{'H', rgb(250, 210, 80)}, {'S', skin2}, {'E', eye}, {'O', mouth}, {'T', rgb(64, 190, 96)},
                    {'A', rgb(48, 160, 80)}, {'s', skin2}, {'P', rgb(64, 190, 96)}, {'B', rgb(180, 40, 90)}};
    k[1].head = {
        "..HHHH..",
        "..HHSE..",
        "..HSSS..",
        "..H.....",
    };
    // 2: young man in a blue cap and orange jacket
    k[2].colours = {{'H', rgb(40, 110, 230)}, {'S', skin3}, {'E', rgb(250, 250, 250)}, {'O', mouth},
                    {'T', rgb(250, 150, 30)}, {'A', rgb(230, 120, 20)}, {'s', skin3}, {'P', rgb(90, 90, 100)},
                    {'B', rgb(240, 240, 240)}, {'K', rgb(40, 110, 230)}};
    k[2].head = {
        "...HHHK.",
        "...HSE..",
    };
    // 3: never used by the game; kept as a plain citizen so the row is not empty
    k[3] = k[0];
    // 4: thug: the robber of every cartoon: beanie, eye mask, striped jumper
    k[4].colours = {{'H', rgb(24, 24, 30)}, {'S', skin2}, {'E', rgb(255, 255, 255)}, {'M', rgb(16, 16, 20)},
                    {'O', mouth}, {'T', rgb(28, 28, 36)}, {'A', rgb(28, 28, 36)}, {'s', skin2},
                    {'P', rgb(70, 70, 84)}, {'B', rgb(16, 16, 16)}};
    k[4].stripe = rgb(236, 236, 236);
    k[4].head = {
        "...HHH..",
        "...MEM..",
        "...SSS..",
    };
    // 5: high-value target: top hat, purple suit, gold tie, sunglasses
    k[5].colours = {{'H', rgb(16, 14, 20)}, {'S', skin1}, {'E', rgb(16, 14, 20)}, {'O', mouth},
                    {'T', rgb(150, 60, 200)}, {'A', rgb(120, 44, 170)}, {'s', rgb(255, 255, 255)},
                    {'P', rgb(110, 40, 150)}, {'B', rgb(16, 14, 20)}, {'K', rgb(255, 200, 30)}};
    k[5].head = {
        "...HHH..",
        "..HHHHH.",
        "...SEE..",
        "....K...",
    };
    return k;
}

Frame with_head(Frame f, const Frame& head)
{
    for (size_t y = 0; y < head.size() && y < f.size(); y++)
        for (size_t x = 0; x < head[y].size(); x++)
            if (head[y][x] != '.') f[y][x] = head[y][x];
    return f;
}

void draw_frame(Canvas& cv, int col, int row, const Frame& f, const Kind& k)
{
    for (size_t y = 0; y < f.size(); y++) {
        cv.pixels(col * 8, row * 8 + int(y), {f[y]}, [&](char c) {
            if (k.stripe.a > 0 && (c == 'T' || c == 'A') && y % 2 == 1) return k.stripe;
            auto it = k.colours.find(c);
            return it != k.colours.end() ? it->second : rgb(255, 0, 255);
        });
    }
}
}  // namespace

Canvas actor_sheet()
{
    Canvas cv(64, 48);
    std::vector<Kind> ks = kinds();
    for (int row = 0; row < 6; row++) {
        const Kind& k = ks[size_t(row)];
        auto up = [&](const Frame& f) { return k.head.empty() ? f : with_head(f, k.head); };
        bool thug = row == 4;
        draw_frame(cv, 0, row, up(kStand), k);
        draw_frame(cv, 1, row, up(kWalk1), k);
        draw_frame(cv, 2, row, up(kWalk2), k);
        draw_frame(cv, 3, row, kThrown, k);
        draw_frame(cv, 4, row, up(kStand), k);
        draw_frame(cv, 5, row, up(thug ? kWindUp : kStand), k);
        draw_frame(cv, 6, row, up(thug ? kPunch : kStand), k);
        draw_frame(cv, 7, row, kHeld, k);
    }
    return cv;
}

void make_people(const std::string& gfx)
{
    save_or_die(actor_sheet(), gfx + "/actors.png");

    Canvas shadow(7, 8);
    shadow.rect(1, 6, 5, 1, rgb(8, 10, 24, 110));
    shadow.rect(0, 7, 7, 1, rgb(8, 10, 24, 130));
    save_or_die(shadow, gfx + "/shadow.png");

    // The cloud frames the emoji's square (5, 5)-(37, 37); the person's head is
    // near (14, 52), so the tail of shrinking puffs runs down-left to it.
    Canvas bubble(64, 64);
    struct Puff {
        float x, y, r;
    };
    const std::vector<Puff> cloud = {
        {21, 21, 18.5f}, {9, 12, 7},   {21, 6, 7.5f}, {33, 10, 7.5f}, {38, 22, 6.5f},
        {34, 34, 7},     {21, 37, 7},  {8, 32, 7},    {5, 21, 6.5f},
    };
    const std::vector<Puff> tail = {{14, 44, 3.6f}, {10, 49.5f, 2.2f}};
    auto sdf = [&](float x, float y) {
        float d = 1e9f;
        for (const Puff& p : cloud) d = std::min(d, std::hypot(x - p.x, y - p.y) - p.r);
        return d;
    };
    auto tail_sdf = [&](float x, float y) {
        float d = 1e9f;
        for (const Puff& p : tail) d = std::min(d, std::hypot(x - p.x, y - p.y) - p.r);
        return d;
    };
    auto both = [&](float x, float y) { return std::min(sdf(x, y), tail_sdf(x, y)); };
    const Rgba ink = rgb(40, 36, 60);
    // soft shadow below-right, then the outline, then the white body
    bubble.fill_sdf(0, 0, 63, 63, [&](float x, float y) { return both(x - 1.5f, y - 2) - 0.5f; }, rgb(0, 0, 20, 70));
    bubble.fill_sdf(0, 0, 63, 63, [&](float x, float y) { return both(x, y) - 1.6f; }, ink);
    bubble.fill_sdf(0, 0, 63, 63, both, rgb(255, 255, 255));
    // a faint shade at the bottom of the cloud gives it some roundness
    bubble.paint(0, 0, 63, 63, [&](float x, float y) {
        float d = both(x, y);
        if (d > 0) return 0.0f;
        float k = (y - 20) / 24.0f;
        return std::max(0.0f, std::min(1.0f, k)) * std::min(1.0f, -d / 1.5f) * 0.18f;
    }, rgb(120, 130, 180));
    save_or_die(bubble, gfx + "/thought_bubble.png");
}
