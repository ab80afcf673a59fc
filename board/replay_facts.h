// What the board reads of a replay before any verifier sees it, through the
// replay module's own reader (src/replay): the header's fields, its claims, and the
// hash of each checkpoint that the marks carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace board {

struct ReplayFacts {
    std::string game_version;
    int32_t score_derps = 0, b_ticks = 0, t_ticks = 0;
    float cam_velocity[2] = {0, 0};
    float t_angle[4] = {0, 0, 0, 0};
    uint32_t seed = 0;
    bool whole = false;
    int frames = 0;
    int32_t score = 0;
    int32_t kills[4] = {0, 0, 0, 0};  // good, bad, thug, high-value
    // FNV-1a 64 of each checkpoint's 42 bytes, for frames 60, 120, ...
    std::vector<uint64_t> checkpoint_hashes;
};

constexpr int mark_frames = 600;
constexpr int mark_checkpoint_frames = 60;

// The header: magic, format, layout, checksum, carried state and claims, for a
// replay of any game version. True when it reads; otherwise false and why, one line.
bool read_replay_facts(const unsigned char *bytes, size_t size, ReplayFacts &facts, std::string &why);
// Every frame of the input stream too, for a replay of a game version the board verifies.
bool replay_reads_whole(const unsigned char *bytes, size_t size, const std::string &game_version, std::string &why);

}  // namespace board
