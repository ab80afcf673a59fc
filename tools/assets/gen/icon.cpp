// The game's icon for desktop menus: a bolt from a storm cloud onto a street
// corner seen from above, on a rounded night-blue tile. Drawn afresh at each
// size from the same shapes, in a 1 x 1 unit square, so small ones stay sharp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets.h"

namespace {

float rounded_box(float x, float y, float half, float radius)
{
    const float qx = std::fabs(x) - half + radius, qy = std::fabs(y) - half + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

Canvas icon(int size)
{
    Canvas cv(size, size);
    const float s = static_cast<float>(size);
    const float c = s / 2;
    const float half = s * 0.47f, radius = s * 0.16f;
    auto tile = [&](float x, float y) { return rounded_box(x - c, y - c, half, radius); };

    // The tile: night sky at the top, the lit city at the bottom.
    cv.paint(0, 0, size - 1, size - 1, [&](float x, float y) { return std::clamp(0.5f - tile(x, y), 0.0f, 1.0f); },
             rgb(255, 255, 255));
    for (int y = 0; y < size; y++) {
        const float t = y / s;
        const Rgba sky = mix(rgb(18, 20, 52), rgb(52, 40, 96), t);
        for (int x = 0; x < size; x++) {
            const Rgba here = cv.get(x, y);
            if (here.a > 0) cv.put(x, y, with_alpha(sky, here.a));
        }
    }
    // Rooftops between two streets crossing low in the tile, with lit windows.
    Canvas city(size, size);
    const Rgba roof = rgb(44, 46, 78), road = rgb(74, 76, 90);
    city.rect(int(s * 0.37f), int(s * 0.50f), int(s * 0.56f), int(s * 0.17f), roof);
    city.rect(int(s * 0.37f), int(s * 0.84f), int(s * 0.56f), int(s * 0.12f), roof);
    city.rect(0, int(s * 0.50f), int(s * 0.19f), int(s * 0.17f), roof);
    city.rect(0, int(s * 0.70f), size, int(s * 0.11f), road);
    city.rect(int(s * 0.22f), int(s * 0.45f), int(s * 0.11f), size, road);
    for (int k = 0; k < 6; k++)
        city.rect(int(s * (0.38f + 0.1f * k)), int(s * 0.745f), std::max(1, int(s * 0.05f)), std::max(1, int(s * 0.02f)),
                  rgb(230, 200, 80));
    Rng rng(11);
    const int pane = std::max(1, int(s * 0.035f));
    for (int k = 0; k < 12; k++) {
        const int wx = int(s * rng.range(0.40f, 0.88f)), wy = int(s * (k % 2 ? rng.range(0.53f, 0.62f) : rng.range(0.86f, 0.91f)));
        city.rect(wx, wy, pane, pane, rgb(255, 214, 120, 220));
    }
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (tile(x + 0.5f, y + 0.5f) < 0) cv.blend(x, y, city.get(x, y));

    // The storm cloud across the top.
    const Rgba cloud = rgb(120, 118, 140);
    cv.ellipse(s * 0.30f, s * 0.26f, s * 0.17f, s * 0.12f, cloud);
    cv.ellipse(s * 0.52f, s * 0.20f, s * 0.20f, s * 0.14f, cloud);
    cv.ellipse(s * 0.72f, s * 0.28f, s * 0.16f, s * 0.11f, cloud);
    cv.ellipse(s * 0.50f, s * 0.32f, s * 0.30f, s * 0.08f, rgb(92, 90, 112));

    // The bolt, with a glow, landing on the crossing.
    const std::vector<Vec2> bolt = {{0.56f, 0.30f}, {0.38f, 0.56f}, {0.49f, 0.56f}, {0.30f, 0.80f},
                                    {0.33f, 0.80f}, {0.62f, 0.50f}, {0.51f, 0.50f}, {0.66f, 0.30f}};
    std::vector<Vec2> pts;
    for (const Vec2 &p : bolt) pts.push_back({p.x * s, p.y * s});
    Canvas glow(size, size);
    glow.polygon(pts, rgb(150, 180, 255, 200));
    glow.blur(std::max(1, size / 40));
    cv.draw(glow, 0, 0);
    cv.polygon(pts, rgb(255, 246, 170));
    cv.ellipse(s * 0.31f, s * 0.80f, s * 0.10f, s * 0.03f, rgb(255, 255, 230, 220));

    // Nothing outside the tile's rounded corners.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float cover = std::clamp(0.5f - tile(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            const Rgba here = cv.get(x, y);
            cv.put(x, y, with_alpha(here, here.a * cover));
        }
    return cv;
}

}  // namespace

// Windows' icon file: a directory of PNG pictures, which Windows reads since Vista.
void write_ico(const std::string& dir, const std::vector<int>& sizes)
{
    std::vector<std::vector<char>> pngs;
    for (int size : sizes) {
        std::ifstream in(dir + "/vextorm_" + std::to_string(size) + ".png", std::ios::binary);
        pngs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<unsigned char> out = {0, 0, 1, 0, static_cast<unsigned char>(sizes.size()), 0};
    auto le = [&out](unsigned int v, int bytes) {
        for (int i = 0; i < bytes; i++) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    unsigned int offset = static_cast<unsigned int>(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); i++) {
        const unsigned char side = static_cast<unsigned char>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
        out.insert(out.end(), {side, side, 0, 0});
        le(1, 2);   // colour planes
        le(32, 2);  // bits per pixel
        le(static_cast<unsigned int>(pngs[i].size()), 4);
        le(offset, 4);
        offset += static_cast<unsigned int>(pngs[i].size());
    }
    for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
    const std::string path = dir + "/vextorm.ico";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The hicolor sizes desktops and software centres look for.
void make_icons(const std::string& dir)
{
    for (int size : {16, 32, 48, 64, 128, 256, 512})
        save_or_die(icon(size), dir + "/vextorm_" + std::to_string(size) + ".png");
    write_ico(dir, {16, 32, 48, 256});
}

// The sizes window managers and task bars pick from; larger ones only weigh on
// the window's property.
void make_window_icons(const std::string& gfx)
{
    for (int size : {16, 32, 48, 64, 128}) save_or_die(icon(size), gfx + "/icon_" + std::to_string(size) + ".png");
}
