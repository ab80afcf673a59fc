// Tampered copies of a real replay, re-sealed with a fresh checksum so they reach
// the checkpoints, for the verifier's tests. The replay is first played through the
// raylib double to find a strike at zoom 1.0 (one that threw someone, if there is
// one), then written again:
//
//   replay_tamper IN DIR
//
//   DIR/score.vxr  the claimed score raised by one
//   DIR/click.vxr  that strike aimed one pixel to the right
//   DIR/drop.vxr   the frame before the pointer moved to aim it taken out, so the
//                  move comes a frame early
//
// and prints, for each, the frame at which the verifier must name the mismatch.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_state.h"
#include "host/host.h"
#include "platform/sys.h"
#include "player.h"
#include "raylib_double.h"
#include "rules/rules.h"

namespace {

std::vector<unsigned char> read(const char *path)
{
    std::vector<unsigned char> bytes;
    if (FILE *f = std::fopen(path, "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    return bytes;
}

void write(const std::string &path, const unsigned char *bytes, long size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size) ||
        std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

// What each frame of the replay did, as the game played it: frame n at index n.
struct Seen {
    int mode;
    float zoom;
    int b_charge, kills;
};
std::vector<Seen> seen{Seen{}};

void watch_frame()
{
    seen.push_back(Seen{game_mode, camera.zoom, b_charge, kills_good + kills_bad + kills_thug + kills_hvt});
}

long first_checkpoint_from(long frame)
{
    return (frame + replay_checkpoint_frames - 1) / replay_checkpoint_frames * replay_checkpoint_frames;
}

// The replay written again from its frames, checkpoints and claims.
long rewrite(const ReplayReader &r, const std::vector<InputFrame> &frames, const ReplayClaims &claims,
             unsigned char *out)
{
    static ReplayCheckpoint checkpoints[replay_max_frames / replay_checkpoint_frames];
    ReplayWriter w;
    replay_write_start(w, out, checkpoints, r.carry, r.game_version);
    for (const InputFrame &f : frames) replay_write_frame(w, f);
    for (long i = 0; i < claims.frames / replay_checkpoint_frames; i++)
        replay_write_checkpoint(w, replay_checkpoint_at(r, i));
    return replay_write_finish(w, claims);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: replay_tamper IN DIR\n");
        return 2;
    }
    const std::vector<unsigned char> bytes = read(argv[1]);
    const std::string dir = argv[2];
    ReplayReader r;
    char why[160];
    if (!replay_open(r, bytes.data(), static_cast<long>(bytes.size()), game_version(), why, sizeof why)) {
        std::fprintf(stderr, "replay_tamper: %s: %s\n", argv[1], why);
        return 2;
    }
    std::vector<InputFrame> frames;
    for (InputFrame f; replay_next_frame(r, &f);) frames.push_back(f);

    // Played once as the verifier plays it, watching every frame, in the player's
    // scratch directory, so the file is named whole first.
    char in[PATH_MAX];
    if (realpath(argv[1], in) == nullptr) return 2;
    start_like_main(1);
    td::on_frame = watch_frame;
    if (!load_replay_file(in, why, sizeof why) || verify_loaded_replay() != 0) return 1;

    // A strike in frame n, aimed by the pointer frame n - 1 read (the world point is
    // the one worked out while frame n - 1 was drawn), at zoom 1.
    long strike = -1;
    for (int pass = 0; pass < 2 && strike < 0; pass++)
        for (size_t n = 2; n < seen.size() && strike < 0; n++)
            if (seen[n].mode == 2 && seen[n].b_charge < seen[n - 1].b_charge && seen[n - 1].zoom == 1.0f &&
                (pass == 1 || seen[n].kills > seen[n - 1].kills))
                strike = static_cast<long>(n);
    if (strike < 0) {
        std::fprintf(stderr, "replay_tamper: no strike at zoom 1.0\n");
        return 1;
    }
    // Frame n's input is frames[n - 1]; the last move of the pointer before the aim.
    long moved_at = strike - 1;
    while (moved_at > 2 && frames[moved_at - 1].pointer.x == frames[moved_at - 2].pointer.x &&
           frames[moved_at - 1].pointer.y == frames[moved_at - 2].pointer.y)
        moved_at--;

    static unsigned char out[replay_max_bytes];
    ReplayClaims claims = r.claims;
    claims.score += 1;
    write(dir + "/score.vxr", out, rewrite(r, frames, claims, out));
    std::printf("score.vxr %ld\n", r.claims.frames);

    std::vector<InputFrame> moved = frames;
    for (long n = strike - 1; n <= strike; n++) moved[n - 1].pointer.x += 1.0f;
    write(dir + "/click.vxr", out, rewrite(r, moved, r.claims, out));
    std::printf("click.vxr %ld\n", first_checkpoint_from(strike - 1));

    // Frame moved_at - 1 now reads where the pointer went.
    std::vector<InputFrame> dropped = frames;
    dropped.erase(dropped.begin() + (moved_at - 2));
    claims = r.claims;
    claims.frames -= 1;
    write(dir + "/drop.vxr", out, rewrite(r, dropped, claims, out));
    std::printf("drop.vxr %ld\n", first_checkpoint_from(moved_at - 1));
    return 0;
}
