// The frame benchmark: the game's own update_and_render on real raylib (under
// Xvfb, vsync off, no frame limit) over fixed scenes, and one table of the time
// per frame. Run it through tests/bench/bench.sh, which also starts Xvfb.
//
//   vextorm_bench [--frames N] [--warmup N] [--scene title|play|flashes|summary|initials]
//                 [--callgrind game|frame] [--hold SECONDS] [--shot FILE.png]
//                 [--coverage FILE.png] [--seed N] [--zoom Z] [--rules-drawing 1]
//                 [--glsl 330|100] [--game-dir DIR] [--window WxH] [--clear-always 1]
//
// Per scene: the mean, median and 99th percentile of the frame time, the share of
// frames over the 16.7 ms of a frame at 60 a second, and the game's own CPU.
// The game's CPU cost is the time of update_and_render less what raylib and Mesa
// spend in EndDrawing (the batch's last flush, the swap, the input poll, where
// llvmpipe's threads finish rasterising); EndDrawing is timed apart by routing
// the game's calls of it through here (--wrap=EndDrawing).
//
// --callgrind counts instructions under valgrind: "game" only outside EndDrawing,
// "frame" the whole frame. --hold runs the worst scene at the game's own limit
// of 60 frames per second and reports the intervals between frames. --shot
// saves the first measured frame of the one scene chosen, with raylib's random
// numbers seeded alike (the generator's state set to --seed, 1 by default), so
// two drawings can be compared pixel for pixel. --rules-drawing 1 draws the
// depth-ordered pass picture by picture, each flash in its own additive blend
// mode, as when the atlas cannot be built. --coverage saves instead, of that same frame drawn so,
// how many draws of the depth-ordered pass change each pixel (the red channel,
// 0..255): the bounds of tests/bench/same_picture.sh depend on it. --zoom sets
// the camera's zoom before every frame. --glsl 100 gives the game's shaders
// their GLSL 100 form, the browser's, which Mesa's desktop GL compiles too.
// --window opens the game's window at that size, as the game's own option does.
// --clear-always 1 draws every frame as before the ground spared its clear:
// cleared, and the ground blended over it.
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_state.h"
#include "host/host.h"
#include "platform/sys.h"
#include "render/render.h"
#include "scenes.h"

#ifndef VEXTORM_GAME_DIR
#define VEXTORM_GAME_DIR "."
#endif

// Counters of the LD_PRELOAD probe, when it is loaded.
extern "C" long vextorm_probe_draws() __attribute__((weak));
extern "C" long vextorm_probe_main_allocs() __attribute__((weak));
extern "C" void vextorm_probe_count(int on) __attribute__((weak));
// raylib's own flush of the batch, exported though raylib.h does not declare it.
extern "C" void rlglDraw(void);
// The depth-ordered pass, reached through here (--wrap), and blend modes.
extern "C" void __real__Z15FR_merge_actorsv();
extern "C" void __real_BeginBlendMode(int mode);
extern "C" void __real_EndBlendMode();

namespace {

using clock_type = std::chrono::steady_clock;

enum Collect { COLLECT_NONE, COLLECT_GAME, COLLECT_FRAME };
Collect collect = COLLECT_NONE;
bool measuring = false;
double end_drawing_ms = 0;  // of the frame in progress
const char *shot_file = nullptr;  // taken from the next frame drawn, then cleared
bool coverage = false;            // the shot is the pass's coverage
unsigned int seed = 1;            // of rand() for a shot
float zoom = 0;                   // the camera's zoom before every frame, when set
bool glsl_es = false;             // the game's shaders in their GLSL 100 form
bool clear_always = false;        // every frame cleared, the ground blended
long pass_draws = 0;              // GL draw calls inside the depth-ordered pass, while measuring

// Each draw of the pass that changes a pixel adds 1 to it (the pass's own blend
// modes are held off meanwhile, and raylib's colour-adding mode is in force).
bool counting = false;
const char *coverage_fs = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;
uniform sampler2D texture0;
void main()
{
    vec4 c = texture(texture0, fragTexCoord) * fragColor;
    if (c == vec4(0.0)) discard;
    finalColor = vec4(1.0 / 255.0);
}
)";

double ms_since(clock_type::time_point t)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

constexpr double budget_ms = 1000.0 / 60.0;

struct Stats {
    double mean, median, p99;
    double over;  // the share of frames over the 16.7 ms budget, 0..1
};

Stats stats_of(std::vector<double> v)
{
    Stats s{0, 0, 0, 0};
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    for (double x : v) s.mean += x;
    s.over = static_cast<double>(std::count_if(v.begin(), v.end(), [](double ms) { return ms > budget_ms; })) /
             static_cast<double>(v.size());
    s.mean /= static_cast<double>(v.size());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(v.size())))];
    return s;
}

struct Row {
    const char *scene;
    int frames;
    Stats frame, game;
    double draws, pass, allocs;
};

const char *title_row = "title (city after 2000 ticks)";
const char *play_row = "play, worst realistic";

Row measure(const char *name, void (*frame)(), void (*before)(), int warmup, int frames)
{
    for (int f = 0; f < warmup; f++) {
        if (before) before();
        if (zoom > 0) camera.zoom = zoom;
        frame();
    }
    std::vector<double> whole, game;
    whole.reserve(frames);
    game.reserve(frames);
    long draws0 = 0, allocs0 = 0;
    pass_draws = 0;
    if (vextorm_probe_count) vextorm_probe_count(1);
    if (vextorm_probe_draws) draws0 = vextorm_probe_draws();
    if (vextorm_probe_main_allocs) allocs0 = vextorm_probe_main_allocs();
    for (int f = 0; f < frames; f++) {
        if (before) before();
        if (zoom > 0) camera.zoom = zoom;
        if (f == 0 && shot_file) SetRandomState(seed);  // the generator under GetRandomValue
        end_drawing_ms = 0;
        measuring = true;
        if (collect != COLLECT_NONE) CALLGRIND_TOGGLE_COLLECT;
        const auto t = clock_type::now();
        frame();
        const double ms = ms_since(t);
        if (collect != COLLECT_NONE) CALLGRIND_TOGGLE_COLLECT;
        measuring = false;
        whole.push_back(ms);
        game.push_back(ms - end_drawing_ms);
    }
    Row r{name, frames, stats_of(whole), stats_of(game), -1, -1, -1};
    if (vextorm_probe_draws) r.draws = static_cast<double>(vextorm_probe_draws() - draws0) / frames;
    if (vextorm_probe_draws) r.pass = static_cast<double>(pass_draws) / frames;
    if (vextorm_probe_main_allocs) r.allocs = static_cast<double>(vextorm_probe_main_allocs() - allocs0) / frames;
    if (vextorm_probe_count) vextorm_probe_count(0);
    return r;
}

void print_table(FILE *out, const std::vector<Row> &rows)
{
    std::fprintf(out, "\n%-34s %6s  %21s  %21s  %21s  %9s  %14s  %6s %6s %7s\n", "scene", "frames", "mean ms (of 16.7)",
                "median ms (of 16.7)", "p99 ms (of 16.7)", "over 16.7", "game CPU ms", "draws", "pass", "allocs");
    std::fprintf(out, "%-34s %6s  %21s  %21s  %21s  %9s  %14s  %6s %6s %7s\n", "", "", "", "", "", "", "median / mean",
                "/frame", "draws", "/frame");
    for (const Row &r : rows) {
        char draws[16] = "-", pass[16] = "-", allocs[16] = "-";
        if (r.draws >= 0) std::snprintf(draws, sizeof draws, "%.0f", r.draws);
        if (r.pass >= 0) std::snprintf(pass, sizeof pass, "%.0f", r.pass);
        if (r.allocs >= 0) std::snprintf(allocs, sizeof allocs, "%.1f", r.allocs);
        std::fprintf(out,
                     "%-34s %6d  %8.2f (%9.1f %%)  %8.2f (%9.1f %%)  %8.2f (%9.1f %%)  %7.1f %%  %6.2f / %5.2f  %6s %6s %7s\n",
                     r.scene, r.frames, r.frame.mean, 100 * r.frame.mean / budget_ms, r.frame.median,
                     100 * r.frame.median / budget_ms, r.frame.p99, 100 * r.frame.p99 / budget_ms, 100 * r.frame.over,
                     r.game.median, r.game.mean, draws, pass, allocs);
    }
}

void hold(FILE *out, int seconds)
{
    SetTargetFPS(60);
    scene_worst_play();
    std::vector<double> intervals;
    intervals.reserve(static_cast<size_t>(seconds) * 70);
    auto last = clock_type::now();
    const auto start = last;
    const auto settled = start + std::chrono::seconds(1);  // the shader cache and the first frames
    const auto end = start + std::chrono::seconds(seconds);
    while (clock_type::now() < end) {
        scene_restore();
        update_and_render();
        const auto now = clock_type::now();
        if (last >= settled) intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    if (intervals.empty()) return;
    const Stats s = stats_of(intervals);
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double p999 = sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.999 * static_cast<double>(sorted.size())))];
    const long over = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 20.0; });
    // Frames per second over the time the intervals span, so the first second's
    // start-up does not count against the rate.
    const double fps = 1000.0 / s.mean;
    std::fprintf(out, "hold: worst play scene at 60 fps for %d s, past the first second: %zu frames (%.2f fps), "
                "interval mean %.2f ms, median %.2f, p99 %.2f, p99.9 %.2f, max %.2f; %ld over 20 ms\n",
                seconds, intervals.size(), fps, s.mean, s.median, s.p99, p999, sorted.back(), over);
}

// The goals for the worst scene, judged from the table: it must cost no more
// than the title, however many people flash.
void print_checks(FILE *out, const std::vector<Row> &rows)
{
    const Row *title = nullptr, *play = nullptr;
    for (const Row &r : rows) {
        if (std::strcmp(r.scene, title_row) == 0) title = &r;
        if (std::strcmp(r.scene, play_row) == 0) play = &r;
    }
    if (play == nullptr) return;
    auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    std::fprintf(out, "\ncheck: worst play scene median %.2f ms within the %.1f ms budget: %s\n", play->frame.median,
                 budget_ms, verdict(play->frame.median <= budget_ms));
    if (title != nullptr) {
        const double ratio = play->frame.median / title->frame.median;
        std::fprintf(out, "check: worst play scene median %.2f x the title's (%.2f ms), goal <= 1.3: %s\n", ratio,
                     title->frame.median, verdict(ratio <= 1.3));
    }
    if (play->draws >= 0)
        std::fprintf(out, "check: worst play scene %.0f draw calls a frame (goal <= 16), %.0f in the depth-ordered pass "
                          "(goal <= 3): %s\n",
                     play->draws, play->pass, verdict(play->draws <= 16 && play->pass <= 3));
}

}  // namespace

// The platform's choice of shading language, through here (--wrap).
extern "C" bool __real__Z8vid_glesv();
extern "C" bool __wrap__Z8vid_glesv() { return glsl_es || __real__Z8vid_glesv(); }

// Whether the ground spares the frame its clear, through here (--wrap).
extern "C" bool __real__Z20ground_covers_screenv();
extern "C" bool __wrap__Z20ground_covers_screenv() { return !clear_always && __real__Z20ground_covers_screenv(); }

extern "C" void __wrap_BeginBlendMode(int mode)
{
    if (!counting) __real_BeginBlendMode(mode);
}
extern "C" void __wrap_EndBlendMode()
{
    if (!counting) __real_EndBlendMode();
}

extern "C" void __wrap__Z15FR_merge_actorsv()
{
    if (measuring && shot_file && coverage) {
        static Shader counter = LoadShaderCode(nullptr, coverage_fs);
        rlglDraw();
        ClearBackground(BLACK);
        __real_BeginBlendMode(BLEND_ADD_COLORS);
        BeginShaderMode(counter);
        counting = true;
        __real__Z15FR_merge_actorsv();
        counting = false;
        EndShaderMode();
        __real_EndBlendMode();
        Image screen = GetScreenData();
        ExportImage(screen, shot_file);
        UnloadImage(screen);
        shot_file = nullptr;
        return;
    }
    if (!measuring || !vextorm_probe_draws) {
        __real__Z15FR_merge_actorsv();
        return;
    }
    // Flushed before and after, the pass's own draw calls can be told apart;
    // the ground before it is its own draw call either way.
    rlglDraw();
    const long before = vextorm_probe_draws();
    __real__Z15FR_merge_actorsv();
    rlglDraw();
    pass_draws += vextorm_probe_draws() - before;
}

// The game's calls of EndDrawing come here.
extern "C" void __real_EndDrawing();
extern "C" void __wrap_EndDrawing()
{
    if (measuring && shot_file) {
        rlglDraw();
        Image screen = GetScreenData();
        ExportImage(screen, shot_file);
        UnloadImage(screen);
        shot_file = nullptr;
    }
    if (!measuring) {
        __real_EndDrawing();
        return;
    }
    if (collect == COLLECT_GAME) CALLGRIND_TOGGLE_COLLECT;
    const auto t = clock_type::now();
    __real_EndDrawing();
    end_drawing_ms += ms_since(t);
    if (collect == COLLECT_GAME) CALLGRIND_TOGGLE_COLLECT;
}

int main(int argc, char **argv)
{
    int frames = 600, warmup = 60, hold_seconds = 0;
    bool rules_drawing = false;
    std::string only, dir = VEXTORM_GAME_DIR;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--frames") frames = std::atoi(v.c_str());
        else if (a == "--warmup") warmup = std::atoi(v.c_str());
        else if (a == "--scene") only = v;
        else if (a == "--hold") hold_seconds = std::atoi(v.c_str());
        else if (a == "--game-dir") dir = v;
        else if (a == "--callgrind") collect = v == "frame" ? COLLECT_FRAME : COLLECT_GAME;
        else if (a == "--shot") shot_file = argv[i + 1];
        else if (a == "--rules-drawing") rules_drawing = v == "1";
        else if (a == "--seed") seed = static_cast<unsigned int>(std::atoi(v.c_str()));
        else if (a == "--zoom") zoom = static_cast<float>(std::atof(v.c_str()));
        else if (a == "--glsl") glsl_es = v == "100";
        else if (a == "--clear-always") clear_always = v == "1";
        else if (a == "--coverage") {
            shot_file = argv[i + 1];
            coverage = true;
        } else if (a == "--window") {
            const char *option[] = {argv[0], "--window", argv[i + 1]};
            if (parse_options(3, option, &vid_request) != -1) return 2;
        }
    }
    if (chdir(dir.c_str()) != 0) {
        std::perror(dir.c_str());
        return 2;
    }
    // The score lines of the scenes' strikes are of no interest here.
    std::fflush(stdout);
    const int out = dup(1);
    if (out < 0 || !std::freopen("/dev/null", "w", stdout)) return 2;
    FILE *report = fdopen(out, "w");
    if (report == nullptr) return 2;

    if (!open_devices()) return 2;
    SetTargetFPS(0);  // no frame limit
    if (shot_file) SetRandomState(seed);  // every scene the same from run to run, not just its shot frame
    load_assets();
    if (rules_drawing || coverage) release_actor_atlas();
    // The window opens at the logical size; one asked with --window reaches raylib
    // with the window system's events, which come in at the end of a frame.
    for (int i = 0; i < 30 && vid_request.width > 0 && GetScreenWidth() == screenWidth && GetScreenHeight() == screenHeight;
         i++) {
        BeginDrawing();
        EndDrawing();
    }
    // The logical screen's (640, 480), wherever the window shows it.
    const ScreenFit fit = fit_screen(GetScreenWidth(), GetScreenHeight());
    SetMousePosition(static_cast<int>(fit.x + 640 * fit.scale), static_cast<int>(fit.y + 480 * fit.scale));

    if (hold_seconds > 0) {
        hold(report, hold_seconds);
        std::fflush(report);
        return 0;
    }

    std::vector<Row> rows;
    auto wanted = [&](const char *s) { return only.empty() || only == s; };
    if (wanted("title")) {
        scene_title();
        rows.push_back(measure(title_row, title_frame, nullptr, warmup, frames));
    }
    if (wanted("play")) {
        // The cursor target needs the mouse as the frame before saw it through this camera.
        scene_worst_play();
        update_and_render();
        scene_restore();
        update_and_render();
        const SceneCounts c = scene_counts();
        std::fprintf(report,
                     "play scene: %d active, %d thugs (%d mugging), %d tornadoes, %d tossed (%d flashing), "
                     "bubble %s\n",
                     c.active, c.thugs, c.mugging, c.tornadoes, c.tossed, c.flashing, c.bubble ? "shown" : "missing");
        rows.push_back(measure(play_row, update_and_render, scene_restore, warmup, frames));
    }
    if (wanted("flashes")) {
        scene_flashes();
        update_and_render();
        scene_restore();
        rows.push_back(measure("play, overlapping flashes", update_and_render, scene_restore, warmup, frames));
    }
    if (wanted("summary") || wanted("initials")) {
        scene_title();
        scene_summary();
        if (wanted("summary")) rows.push_back(measure("summary", update_and_render, nullptr, warmup, frames));
        scene_initials();
        if (wanted("initials")) rows.push_back(measure("initials", update_and_render, nullptr, warmup, frames));
    }
    print_table(report, rows);
    print_checks(report, rows);
    std::fflush(report);
    return 0;
}
