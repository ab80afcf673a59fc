// The seeded soak: the monkey plays the whole game through the raylib double,
// built with AddressSanitizer and UndefinedBehaviorSanitizer, for an hour of
// game time or more, and every frame is checked against the invariants. It ends
// the way the game ends, through the window-close path, at the frame asked for.
//
//   soak [--seed N] [--frames N]     (216 000 frames and a fresh seed by default)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game_state.h"
#include "host/host.h"
#include "player.h"
#include "raylib_double.h"

namespace {

unsigned long long seed = 0;
long frames_wanted = 216000;
int last_over = 0;
int files_spoiled = 0;
FILE *out = stdout;  // the report; the game's own score lines go to /dev/null

// A record file cut short, padded or filled with junk, for the next cycle to read.
void spoil_record_file()
{
    unsigned char bytes[10];
    const int n = static_cast<int>(player_random(11));
    for (int i = 0; i < n; i++) bytes[i] = static_cast<unsigned char>(player_random(256));
    FILE *f = std::fopen("user.dat", "wb");
    if (f == nullptr) return;
    if (n > 0) std::fwrite(bytes, 1, static_cast<size_t>(n), f);
    std::fclose(f);
    files_spoiled++;
}

void each_frame()
{
    if (const char *what = check_invariants()) {
        std::fprintf(out, "soak: FAILED at frame %d with seed %llu: %s\n", td::frame(), seed, what);
        std::fprintf(out, "soak: replay it with: soak --seed %llu --frames %d\n", seed, td::frame() + 1);
        std::fflush(out);
        std::_Exit(1);
    }
    // Now and then the summary finds the record file damaged: the next title
    // reads whatever is left of it (unless a new record replaces it first).
    if (game_over == 1 && last_over == 0 && player_random(3) == 0) spoil_record_file();
    last_over = game_over;
}

void report()
{
    const PlayerCounts &c = player_counts();
    std::fprintf(out, "soak: seed %llu, %d frames, %d rounds, %d new cycles, %d initials screens, %d strikes, "
                "%d tornadoes, %d spoiled record files: every invariant held\n",
                seed, td::frame(), c.rounds, c.cycles, c.records, c.strikes, c.tornadoes, files_spoiled);
    // A long soak that never got through the phases has proved nothing.
    if (frames_wanted >= 100000 && (c.rounds < 2 || c.strikes == 0 || c.tornadoes == 0)) {
        std::fprintf(out, "soak: FAILED: the monkey did not get through whole rounds (seed %llu)\n", seed);
        std::fflush(out);
        std::_Exit(1);
    }
    std::fflush(out);
}

}  // namespace

int main(int argc, char **argv)
{
    seed = static_cast<unsigned long long>(std::time(nullptr)) ^ (static_cast<unsigned long long>(getpid()) << 32);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--frames") == 0) frames_wanted = std::strtol(argv[i + 1], nullptr, 10);
    }
    out = fdopen(dup(1), "w");
    if (out == nullptr || !std::freopen("/dev/null", "w", stdout)) return 2;
    // The score lines of a long soak are of no interest.
    std::fprintf(out, "soak: seed %llu, %ld frames\n", seed, frames_wanted);
    std::fflush(out);

    start_like_main(static_cast<unsigned int>(seed ^ (seed >> 32)));
    player_start(seed, monkey_style, each_frame);
    td::close_at(static_cast<int>(frames_wanted));
    std::atexit(report);
    for (;;) game_cycle();
}
