/*
 * Copies a replay's header into plain ReplayFacts and separately tests that its whole input stream
 * reads, both through the replay module's reader, with a one-line reason in why on failure.
 */
#include "replay_facts.h"

#include "replay/replay.h"

namespace board {

bool read_replay_facts(const unsigned char *bytes, size_t size, ReplayFacts &f, std::string &why)
{
    // Compared while still unsigned, so the later cast to long cannot turn a huge size into a
    // small or negative one.
    if (size > size_t(replay_max_bytes)) return why = "larger than any replay", false;
    ReplayReader r;
    char line[200] = "";
    if (!replay_open_header(r, bytes, long(size), line, sizeof line)) return why = line, false;
    // Reached once the header has opened, so a failed read leaves f as the caller passed it.
    f.game_version = r.game_version;
    f.score_derps = r.carry.score_derps;
    f.b_ticks = r.carry.b_ticks;
    f.t_ticks = r.carry.t_ticks;
    f.cam_velocity[0] = r.carry.cam_velocity.x;
    f.cam_velocity[1] = r.carry.cam_velocity.y;
    for (int i = 0; i < 4; i++) f.t_angle[i] = r.carry.t_angle[i];
    f.seed = r.carry.random_state;
    f.whole = r.claims.whole;
    f.frames = int(r.claims.frames);
    f.score = r.claims.score;
    f.kills[0] = r.claims.kills_good;
    f.kills[1] = r.claims.kills_bad;
    f.kills[2] = r.claims.kills_thug;
    f.kills[3] = r.claims.kills_hvt;
    f.checkpoint_hashes.clear();
    // Entry i belongs to frame 60 * (i + 1), so entry 9 is frame 600.
    for (long i = 0; i < r.checkpoint_count; i++)
        f.checkpoint_hashes.push_back(replay_checkpoint_hash(replay_checkpoint_at(r, i)));
    return true;
}

bool replay_reads_whole(const unsigned char *bytes, size_t size, const std::string &game_version, std::string &why)
{
    ReplayReader r;
    char line[200] = "";
    if (!replay_open(r, bytes, long(size), game_version.c_str(), line, sizeof line)) return why = line, false;
    return true;
}

}  // namespace board
