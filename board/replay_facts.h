// What the board reads of a replay before any verifier sees it: the header's
// fields, its claims, and the hash of each checkpoint that the marks carry.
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

constexpr int replay_checkpoint_frames = 60;
constexpr int mark_frames = 600;

// True for a replay this board can read; otherwise false and why, one line.
bool read_replay_facts(const unsigned char *bytes, size_t size, ReplayFacts &facts, std::string &why);

uint64_t fnv1a64(const unsigned char *bytes, size_t size);

}  // namespace board
