// The replay format's module linked alone, as a score board links it: no raylib,
// no game. Reads a replay's header and prints its claims and carried state, one
// line each, or the refusal and status 2.
//
//   replay_header FILE
#include <cstdio>
#include <vector>

#include "replay/replay.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_header FILE\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    if (FILE *f = std::fopen(argv[1], "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    ReplayReader r;
    char why[200];
    if (!replay_open_header(r, bytes.data(), static_cast<long>(bytes.size()), why, sizeof why)) {
        std::printf("refused: %s\n", why);
        return 2;
    }
    const ReplayClaims &k = r.claims;
    const ReplayCarry &c = r.carry;
    std::printf("version %s\n", r.game_version);
    std::printf("claims: score %d, kills %d %d %d %d, %ld frames, whole %d\n", k.score, k.kills_good, k.kills_bad,
                k.kills_thug, k.kills_hvt, k.frames, k.whole ? 1 : 0);
    std::printf("carry: score_derps %d, b_ticks %d, t_ticks %d, seed %u\n", c.score_derps, c.b_ticks, c.t_ticks,
                c.random_state);
    if (r.checkpoint_count > 0)
        std::printf("first mark %016llx\n", replay_checkpoint_hash(replay_checkpoint_at(r, 0)));
    return 0;
}
