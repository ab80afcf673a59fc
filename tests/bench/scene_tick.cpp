// The worst realistic play scene through the raylib double: the cost of one
// simulation tick (median over many, the scene put back before each), and the
// draw calls one frame of it needs as raylib batches them.
//
//   scene_tick [--ticks N]      median time of a tick and of a whole frame (the
//                               game's own CPU, raylib being a stub here), and
//                               the draw-call count
//   scene_tick --game-dir DIR   the same, the double knowing the sizes of the
//                               pictures in DIR/gfx, so the pass is drawn from the
//                               atlas as in the game (without, picture by picture)
//   scene_tick --callgrind N    N ticks with only the ticks collected; run it as
//                               valgrind --tool=callgrind --collect-atstart=no
//   scene_tick --callgrind-frame N   the same for N whole frames
#include <dirent.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <string>

#include "fake_assets.h"
#include "game_state.h"
#include "host/host.h"
#include "raylib_double.h"
#include "render/render.h"
#include "scenes.h"

namespace {

// raylib 3.5 sends one GL draw per run of quads with one texture; a change of
// blend mode or of shader, BeginMode2D and EndMode2D flush the batch, and so
// does a full one.
struct Batches {
    int draws = 0, blend_switches = 0, flushes = 0;  // flushes that drew something
};

Batches batches_of_frame(int frame)
{
    constexpr int quads_per_batch = 8192;
    Batches b;
    int blend = BLEND_ALPHA;
    unsigned int shader = 0;
    long texture = -1;
    int quads = 0;
    auto flush = [&] {
        if (quads > 0) b.flushes++;
        quads = 0;
        texture = -1;
    };
    auto quad = [&](long tex, int n) {
        if (tex != texture) {
            b.draws++;
            texture = tex;
        }
        for (int k = 0; k < n; k++) {
            if (quads == quads_per_batch) {
                flush();
                b.draws++;
                texture = tex;
            }
            quads++;
        }
    };
    for (const td::DrawCall &d : td::draws) {
        if (d.frame != frame) continue;
        switch (d.kind) {
        case td::D_BEGIN_BLEND:
        case td::D_END_BLEND: {
            const int mode = d.kind == td::D_END_BLEND ? BLEND_ALPHA : d.blend;
            if (mode != blend) {
                flush();
                b.blend_switches++;
                blend = mode;
            }
            break;
        }
        case td::D_BEGIN_MODE2D:
        case td::D_END_MODE2D: flush(); break;
        case td::D_BEGIN_SHADER:
        case td::D_END_SHADER:
            if (d.shader != shader) flush();
            shader = d.shader;
            break;
        case td::D_CLEAR: break;
        // Shapes are drawn with raylib's own white texture.
        case td::D_RECT:
        case td::D_RECT_GRADIENT_V: quad(0, 1); break;
        case td::D_TEXT_EX: {
            int glyphs = 0;
            for (char c : d.text) glyphs += c != ' ' && c != '\t';
            quad(d.texture == 0 ? -2 : static_cast<long>(d.texture), glyphs);
            break;
        }
        case td::D_TEXTURE_TILED: quad(d.texture, 8); break;  // a few tiles; one texture
        default: quad(d.texture, 1); break;
        }
    }
    flush();
    return b;
}

// Every picture of dir/gfx but the font, of its own size (from its PNG header),
// each pixel left blank: what the double needs to build the atlas as the game
// does. The font keeps the double's own glyph grid.
std::vector<td::FakePicture> pictures_of(const char *dir)
{
    std::vector<td::FakePicture> out;
    const std::string gfx = std::string(dir) + "/gfx";
    DIR *d = opendir(gfx.c_str());
    if (d == nullptr) return out;
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0 || name == "16x_bubble.png") continue;
        FILE *f = std::fopen((gfx + "/" + name).c_str(), "rb");
        if (f == nullptr) continue;
        unsigned char h[24];
        const bool whole = std::fread(h, 1, sizeof h, f) == sizeof h;
        std::fclose(f);
        if (!whole || std::memcmp(h + 12, "IHDR", 4) != 0) continue;
        auto be32 = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
        const int w = be32(16), hh = be32(20);
        out.push_back(td::FakePicture{"gfx/" + name, w, hh, std::vector<Color>(static_cast<size_t>(w) * hh)});
    }
    closedir(d);
    return out;
}

double median_ns(void (*step)(), int runs)
{
    std::vector<double> t(static_cast<size_t>(runs));
    for (int n = 0; n < runs; n++) {
        scene_restore();
        const auto start = std::chrono::steady_clock::now();
        step();
        t[static_cast<size_t>(n)] =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
    return t[static_cast<size_t>(runs / 2)];
}

}  // namespace

int main(int argc, char **argv)
{
    int ticks = 5000, callgrind_ticks = 0, callgrind_frames = 0;
    const char *game_dir = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--game-dir") == 0) game_dir = argv[i + 1];
        if (std::strcmp(argv[i], "--ticks") == 0) ticks = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--callgrind") == 0) callgrind_ticks = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--callgrind-frame") == 0) callgrind_frames = std::atoi(argv[i + 1]);
    }
    if (!std::freopen("/dev/null", "w", stdout)) return 2;  // the scene's score lines
    td::reset(1);
    td::recording = false;
    if (!open_devices()) return 2;
    if (game_dir) td::load_from(td::sized_asset_dir(pictures_of(game_dir)), load_assets);
    else td::load_from_fake_assets(load_assets);
    td::set_mouse(640, 480);
    scene_worst_play();

    if (callgrind_ticks > 0 || callgrind_frames > 0) {
        update_and_render();  // the cursor target, found from the mouse the first frame saw
        for (int n = 0; n < callgrind_ticks + callgrind_frames; n++) {
            scene_restore();
            CALLGRIND_TOGGLE_COLLECT;
            if (callgrind_ticks > 0) simulation_tick();
            else update_and_render();
            CALLGRIND_TOGGLE_COLLECT;
        }
        return 0;
    }

    median_ns(simulation_tick, ticks);  // warm-up: caches, branch history, clock speed
    const double ns = median_ns(simulation_tick, ticks);
    std::fprintf(stderr, "tick: one simulation tick of the worst play scene, median of %d: %.1f us (%.2f %% of 16.7 ms)\n",
                 ticks, ns / 1000, ns / 1e6 / (1000.0 / 60.0) * 100);
    const int frames = ticks / 5;
    median_ns(update_and_render, frames);
    const double frame_ns = median_ns(update_and_render, frames);
    std::fprintf(stderr, "game: a whole frame of the worst play scene on the double (the game's own CPU), median of %d: %.1f us\n",
                 frames, frame_ns / 1000);

    // One frame of the scene, recorded, as raylib would batch it.
    scene_restore();
    update_and_render();  // the cursor target is found on the frame after the mouse is seen
    scene_restore();
    td::recording = true;
    td::clear_records();
    const int frame = td::frame();
    update_and_render();
    const Batches b = batches_of_frame(frame);
    std::fprintf(stderr,
                 "draws: one frame of the worst play scene, the pass drawn %s: %d GL draw calls as raylib batches "
                 "it; %d blend-mode switches; %d batch flushes\n",
                 actor_atlas.id != 0 ? "from the atlas" : "picture by picture", b.draws, b.blend_switches, b.flushes);
    return 0;
}
