// Forged replays for the verifier's tests: whole rounds the soak's player plays
// through the raylib double, each with one thing in it that no player could
// produce. The game itself records each one as it plays the forged input and
// carried state, so every checkpoint and claim agrees with what the game does: a
// verifier that takes any value verifies each of them.
//
//   replay_forger DIR [--seed S]
//
// writes DIR/NAME.vxr for each case below (the rounds' score lines go to stdout, as
// the game's do).
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game_state.h"
#include "host/host.h"
#include "platform/input.h"
#include "player.h"
#include "raylib_double.h"

namespace {

enum class Forgery {
    none,
    score_derps, b_ticks, t_ticks, cam_velocity, t_angle,  // carried in
    pointer, pan, pan_fraction,                             // one frame of play
    press_off, press_after_off,                             // every left press of play
};

struct Case {
    const char *name;
    Forgery forgery;
};

const Case cases[] = {
    {"honest", Forgery::none},
    // A run of innocents this long is within what the game can carry, however
    // unlikely: it verifies, its points held at the int limits.
    {"long_run", Forgery::none},
    {"score_derps", Forgery::score_derps},
    {"b_ticks", Forgery::b_ticks},
    {"t_ticks", Forgery::t_ticks},
    {"cam_velocity", Forgery::cam_velocity},
    {"t_angle", Forgery::t_angle},
    {"pointer", Forgery::pointer},
    {"pan", Forgery::pan},
    {"pan_fraction", Forgery::pan_fraction},
    {"press_off", Forgery::press_off},
    {"press_after_off", Forgery::press_after_off},
};

std::string out_dir;
Forgery forgery = Forgery::none;

// What the game reads each frame: the player's input as the live layer gave it,
// then forged. The recorder takes it from here too (input_playback).
InputFrame forged{};
InputFrame emitted{};          // the frame the game read last
InputFrame held_press{};       // press_after_off: the press, a frame late
bool press_waits = false;
bool frame_forged = false;     // the one-frame forgeries, once a round
long play_frames = 0;

bool on_picture(ReplayVec2 p)
{
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(screenWidth) && p.y < static_cast<float>(screenHeight);
}

void forge_frame()
{
    input_playback = nullptr;
    InputFrame f;
    input_sample(&f);
    // The player clicks off the window too; the game drops such a press, so an
    // honest frame here never has one.
    if (!on_picture(f.pointer) || !on_picture(emitted.pointer)) f.buttons_pressed = 0;
    const bool in_play = game_mode == 2 && game_over == 0;
    if (in_play) play_frames++;
    const bool once = in_play && play_frames > 600 && !frame_forged && f.buttons_pressed == 0;
    switch (forgery) {
    case Forgery::pointer:
        if (once) f.pointer.x = 40000, frame_forged = true;
        break;
    case Forgery::pan:
        if (once) f.panning = true, f.pan = ReplayVec2{5000, 0}, frame_forged = true;
        break;
    case Forgery::pan_fraction:
        if (once) f.panning = true, f.pan = ReplayVec2{0, 2.5f}, frame_forged = true;
        break;
    case Forgery::press_off:
        if (in_play && (f.buttons_pressed & 1u)) f.pointer.x = -200;
        break;
    case Forgery::press_after_off:
        // The pointer leaves the picture for the frame before each press, which
        // then aims it there.
        if (press_waits) {
            f = held_press;
            press_waits = false;
        } else if (in_play && (f.buttons_pressed & 1u)) {
            held_press = f;
            f.pointer.y = -300;
            f.buttons_pressed = 0;
            f.buttons_down &= static_cast<unsigned char>(~1u);
            press_waits = true;
        }
        break;
    default:
        break;
    }
    forged = emitted = f;
    input_playback = &forged;
}

// The one replay the round left, moved into the output directory under its name.
bool collect(const char *name)
{
    const std::string from = std::string(scratch_dir()) + "/replays";
    DIR *d = opendir(from.c_str());
    if (d == nullptr) return false;
    int moved = 0;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string source = from + "/" + e->d_name, target = out_dir + "/" + name + ".vxr";
        if (std::rename(source.c_str(), target.c_str()) != 0) return false;
        moved++;
    }
    closedir(d);
    return moved == 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: replay_forger DIR [--seed S]\n");
        return 2;
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return 2;
    out_dir = argv[1][0] == '/' ? argv[1] : std::string(cwd) + "/" + argv[1];
    unsigned int seed = 7;
    if (argc == 4 && std::strcmp(argv[2], "--seed") == 0) seed = static_cast<unsigned int>(std::strtoul(argv[3], nullptr, 10));
    start_like_main(seed);
    player_start(seed, brisk_style, forge_frame);
    for (const Case &c : cases) {
        forgery = c.forgery;
        input_playback = nullptr;
        emitted = InputFrame{};
        press_waits = frame_forged = false;
        play_frames = 0;
        // What an earlier round left, as a fresh game has it, then the forgery.
        score_derps = std::strcmp(c.name, "long_run") == 0 ? 30000000 : 0;
        b_ticks = t_ticks = 0;
        cam_velocity = Vector2{0, 0};
        const float angles[4] = {0, 90, 180, 270};
        for (int i = 0; i < 4; i++) t_angle[i] = angles[i];
        if (forgery == Forgery::score_derps) score_derps = -5;
        if (forgery == Forgery::b_ticks) b_ticks = 1000;
        if (forgery == Forgery::t_ticks) t_ticks = -50;
        if (forgery == Forgery::cam_velocity) cam_velocity = Vector2{60000.5f, 0};
        if (forgery == Forgery::t_angle) t_angle[2] = 400;
        game_cycle();
        input_playback = nullptr;
        if (!collect(c.name)) {
            std::fprintf(stderr, "replay_forger: %s: the round left no one replay\n", c.name);
            return 1;
        }
    }
    return 0;
}
