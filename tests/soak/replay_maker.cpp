// Replays made the way the game makes them, by the soak's player through the raylib
// double (whose generator is the game's own): whole cycles, or a stretch cut short.
// The fuzzer's seeds, the verifier's tests and the page's "a desktop replay plays"
// test take them.
//
//   replay_maker DIR [--cycles N] [--seed S] [--stretch FRAMES] [--shift] [--mouse]
//                    [--board-seed R [--carry FIELD=N]...]
//
// --board-seed plays board rounds, as a ticket starts them (docs/board-protocol.md):
// the generator's state R at each round reset and the board's carried state, of
// which --carry changes one field (score_derps, b_ticks or t_ticks) for the board's
// tests of a round that does not start as its ticket says. --seed is the player's.
// Each round's replay lands in DIR under the name the game gave it; with --stretch
// only the first FRAMES frames of the first cycle, as one replay. --shift holds Shift
// all through play (the longest honest round), --mouse moves the pointer every frame.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game_state.h"
#include "host/host.h"
#include "player.h"
#include "raylib_double.h"

namespace {

std::string out_dir;
int stretch = 0;
bool shift_held = false, mouse_moving = false;
bool board_round = false;
unsigned int board_seed = 0;
int carry_derps = 0, carry_b_ticks = 0, carry_t_ticks = 0;

bool take_carry(const char *arg)
{
    const char *eq = std::strchr(arg, '=');
    if (eq == nullptr) return false;
    const std::string field(arg, eq);
    const int value = std::atoi(eq + 1);
    if (field == "score_derps") carry_derps = value;
    else if (field == "b_ticks") carry_b_ticks = value;
    else if (field == "t_ticks") carry_t_ticks = value;
    else return false;
    return true;
}

// game_cycle's steps, with the ticket's state put in between the reset and the
// recording's start, where the game puts it.
void board_cycle()
{
    begin_cycle();
    post_top_score();
    init_game_variables();
    SetRandomState(board_seed);
    score_derps = carry_derps;
    b_ticks = carry_b_ticks;
    t_ticks = carry_t_ticks;
    cam_velocity = Vector2{0, 0};
    const float angles[4] = {0, 90, 180, 270};
    std::memcpy(t_angle, angles, sizeof angles);
    round_begins();
    round_phases();
    round_ends();
}

// Moves every replay the game kept into the output directory.
int collect()
{
    int moved = 0;
    const std::string from = std::string(scratch_dir()) + "/replays";
    DIR *d = opendir(from.c_str());
    if (d == nullptr) return 0;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string source = from + "/" + e->d_name, target = out_dir + "/" + e->d_name;
        FILE *in = std::fopen(source.c_str(), "rb"), *out = std::fopen(target.c_str(), "wb");
        if (in == nullptr || out == nullptr) std::exit(2);
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
        std::fclose(in);
        if (std::fclose(out) != 0) std::exit(2);
        unlink(source.c_str());
        moved++;
    }
    closedir(d);
    return moved;
}

void count_frames()
{
    if (shift_held) td::set_key(KEY_LEFT_SHIFT, game_mode == 2 && game_over == 0);
    if (mouse_moving) {
        const int f = td::frame();
        td::set_mouse(static_cast<float>(340 + (f * 37) % 600), static_cast<float>(300 + (f * 11) % 400));
    }
    if (stretch <= 0) return;
    // Asked during a frame, kept at its end, collected in the next.
    if (td::frame() == stretch) ask_recording_cut();
    if (td::frame() == stretch + 1) {
        std::printf("replay_maker: a stretch of %d frames\n", stretch);
        std::exit(collect() == 1 ? 0 : 1);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: replay_maker DIR [--cycles N] [--seed S] [--stretch FRAMES]\n");
        return 2;
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return 2;
    out_dir = argv[1][0] == '/' ? argv[1] : std::string(cwd) + "/" + argv[1];
    int cycles = 1;
    unsigned int seed = 7;
    for (int i = 2; i < argc; i++) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--shift") == 0) shift_held = true;
        else if (std::strcmp(argv[i], "--mouse") == 0) mouse_moving = true;
        else if (value && std::strcmp(argv[i], "--cycles") == 0) cycles = std::atoi(argv[++i]);
        else if (value && std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned int>(std::strtoul(argv[++i], nullptr, 10));
        else if (value && std::strcmp(argv[i], "--stretch") == 0) stretch = std::atoi(argv[++i]);
        else if (value && std::strcmp(argv[i], "--board-seed") == 0) {
            board_round = true;
            board_seed = static_cast<unsigned int>(std::strtoul(argv[++i], nullptr, 10));
        } else if (value && std::strcmp(argv[i], "--carry") == 0) {
            if (!take_carry(argv[++i])) {
                std::fprintf(stderr, "replay_maker: --carry takes score_derps=N, b_ticks=N or t_ticks=N\n");
                return 2;
            }
        }
    }
    start_like_main(seed);
    player_start(seed, brisk_style, count_frames);
    for (int c = 0; c < cycles; c++) board_round ? board_cycle() : game_cycle();
    const int made = collect();
    std::printf("replay_maker: %d replays of %d cycles in %s\n", made, cycles, out_dir.c_str());
    return made == cycles ? 0 : 1;
}
