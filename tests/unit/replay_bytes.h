// A real replay of this game's own format that claims a score, as the keep of
// replays/ reads each file it finds there; and one of another game's version.
#pragma once

#include <vector>

#include "platform/sys.h"
#include "rules/rules.h"

inline std::vector<unsigned char> replay_bytes(int score, const char *version = game_version())
{
    static unsigned char file[replay_max_bytes];
    static ReplayCheckpoint checkpoints[replay_max_frames / replay_checkpoint_frames];
    ReplayWriter w;
    replay_write_start(w, file, checkpoints, ReplayCarry{}, version);
    const InputFrame still{};
    replay_write_frame(w, still);
    replay_write_frame(w, still);
    ReplayClaims claims{};
    claims.frames = 1;
    claims.whole = true;
    claims.score = score;
    const long size = replay_write_finish(w, claims);
    return std::vector<unsigned char>(file, file + size);
}
