// The game through the raylib double, as main runs it, for the board's fault
// table (faults_test.py): in DIR, FRAMES frames of the brisk player, on the board
// at URL when one is given. At the end, one line each of what the table checks:
//   frames N rounds N longest_us N mean_ns N longest_cpu_us N
//        (the longest and the mean frame after the first, not counting the pause at
//        the round's end; and the most processor time any frame took, which the
//        machine's load hardly moves: a TLS handshake's work shows there)
//   line <text>                           (each summary line shown, once)
//
//   board_round DIR FRAMES SEED [URL [NAME]]
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_state.h"
#include "host/host.h"
#include "platform/board.h"
#include "player.h"
#include "fake_assets.h"
#include "raylib_double.h"

namespace {

long long now_us(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

long long last_frame_at = 0, longest = 0, total = 0;
long long last_cpu_at = 0, longest_cpu = 0;
int frames_seen = 0;
int close_frame = 0;
int lingered_ms = 0;  // at rounds' ends, for tickets
std::vector<std::string> lines;

void each_frame()
{
    const long long t = now_us(), cpu = now_us(CLOCK_THREAD_CPUTIME_ID);
    // The first frame's poll counts too: what the first connection costs is paid
    // before it, in the wait at the reset.
    if (frames_seen > 0 && cpu - last_cpu_at > longest_cpu) longest_cpu = cpu - last_cpu_at;
    if (frames_seen++ > 1) {
        total += t - last_frame_at;
        if (t - last_frame_at > longest) longest = t - last_frame_at;
    }
    if (game_over == 1 && board_line[0] != '\0') {
        bool seen = false;
        for (const std::string &l : lines) seen = seen || l == board_line;
        if (!seen) lines.emplace_back(board_line);
    }
    // The double runs a thousand times faster than real time; at the round's end a
    // player takes a moment at least, in which the next ticket comes from a board
    // that is up. Paced alike with a board and without, outside the frame's time;
    // and on a loaded machine the player stays longer for a ticket asked (5 s in a
    // run, a board that never answers costing no more), so the table sees what the
    // board answered, not how fast the machine was.
    if (game_over != 0) {
        usleep(2000);
        for (; lingered_ms < 5000 && board_asking(); lingered_ms++) {
            board_poll();
            usleep(1000);
        }
    }
    // Likewise the run, ending at a fixed frame, waits for the last replay sent.
    if (td::frame() >= close_frame - 1)
        for (int i = 0; i < 10000 && board_sending(); i++) {
            board_poll();
            usleep(1000);
        }
    last_frame_at = now_us();
    last_cpu_at = now_us(CLOCK_THREAD_CPUTIME_ID);
}

void report()
{
    std::fprintf(stderr, "frames %d rounds %d longest_us %lld mean_ns %lld longest_cpu_us %lld\n", td::frame(),
                 player_counts().rounds, longest, frames_seen > 2 ? total * 1000 / (frames_seen - 2) : 0, longest_cpu);
    for (const std::string &l : lines) std::fprintf(stderr, "line %s\n", l.c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || chdir(argv[1]) != 0) {
        std::fputs("usage: board_round DIR FRAMES SEED [URL [NAME]]\n", stderr);
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    const unsigned seed = static_cast<unsigned>(std::atoi(argv[3]));
    // The score lines go to a file of their own, compared with a run without a board.
    if (!std::freopen("lines.txt", "w", stdout)) return 2;
    if (argc > 4) board_start(argv[4], argc > 5 ? argv[5] : nullptr);
    td::reset(seed);
    td::recording = false;
    if (!open_devices()) return 2;
    td::load_from_fake_assets(load_assets);
    player_start(seed, brisk_style, each_frame);
    close_frame = frames;
    td::close_at(frames);
    std::atexit(report);
    for (;;) game_cycle();
}
