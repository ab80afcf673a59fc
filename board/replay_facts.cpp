// The header's fields as docs/replay-format.md lays them out.
#include "replay_facts.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace board {

namespace {

constexpr unsigned char magic[8] = {0x89, 'V', 'X', 'R', '\r', '\n', 0x1a, '\n'};
constexpr long max_frames = 216000;
constexpr size_t max_bytes = 4u << 20;

uint32_t u32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
int32_t i32(const unsigned char *p) { return static_cast<int32_t>(u32(p)); }
float f32(const unsigned char *p)
{
    const uint32_t bits = u32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

uint64_t fnv1a64(const unsigned char *bytes, size_t size)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; i++) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

bool read_replay_facts(const unsigned char *b, size_t size, ReplayFacts &f, std::string &why)
{
    if (size < 144 || size > max_bytes) return why = "not the size of a replay", false;
    if (std::memcmp(b, magic, 8) != 0) return why = "no replay's magic", false;
    if (u16(b + 8) != 1) return why = "format version " + std::to_string(u16(b + 8)) + ", not 1", false;
    if (u16(b + 10) != 132) return why = "header size not 132", false;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, b, static_cast<uInt>(size - 4)));
    if (crc != u32(b + size - 4)) return why = "checksum does not match", false;

    char version[17] = {0};
    std::memcpy(version, b + 12, 16);
    for (int i = 0; i < 16 && version[i]; i++)
        if (version[i] < 0x20 || version[i] > 0x7e) return why = "game version not printable", false;
    f.game_version = version;
    f.score_derps = i32(b + 28);
    f.b_ticks = i32(b + 32);
    f.t_ticks = i32(b + 36);
    f.cam_velocity[0] = f32(b + 40);
    f.cam_velocity[1] = f32(b + 44);
    for (int i = 0; i < 4; i++) f.t_angle[i] = f32(b + 56 + 4 * i);
    f.seed = u32(b + 72);
    if (b[85] > 1) return why = "whole flag not 0 or 1", false;
    f.whole = b[85] == 1;
    const uint32_t frames = u32(b + 96);
    if (frames < 1 || frames > max_frames) return why = "frame count out of range", false;
    f.frames = static_cast<int>(frames);
    f.score = i32(b + 100);
    for (int i = 0; i < 4; i++) f.kills[i] = i32(b + 104 + 4 * i);

    const uint64_t stream = u32(b + 132);
    if (136 + stream + 4 > size) return why = "input stream past the end", false;
    const unsigned char *tail = b + 136 + stream;
    const uint32_t count = u32(tail);
    if (count != frames / replay_checkpoint_frames) return why = "checkpoint count does not fit the frames", false;
    if (144 + stream + 42ull * count != size) return why = "size does not fit the layout", false;
    f.checkpoint_hashes.clear();
    for (uint32_t i = 0; i < count; i++) f.checkpoint_hashes.push_back(fnv1a64(tail + 4 + 42 * i, 42));
    for (float v : f.cam_velocity)
        if (!std::isfinite(v)) return why = "camera velocity not finite", false;
    return true;
}

}  // namespace board
