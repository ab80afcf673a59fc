// libFuzzer target for the replay reader: any bytes are either refused with one
// line, or every frame of them reads back within what a player can produce (the
// pointer within a window system's coordinates, a press only on the picture then
// and the frame before, a pan of whole pixels), with only keys the game reads, and
// writes again to a replay that reads the same. Each
// input is tried as it is and with its checksum made right, so the fuzzer gets past
// the checksum to the header and the frames. Seeded with replays the soak's player made.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "replay/replay.h"

namespace {

unsigned char sealed[1 << 16];
unsigned char rewritten[replay_max_bytes];
ReplayCheckpoint checkpoints[replay_max_checkpoints];
InputFrame frames[replay_max_frames + 1];

bool pointer_ok(float v) { return v >= replay_pointer_least && v <= replay_pointer_most; }
bool on_picture(ReplayVec2 p)
{
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(replay_screen_width) &&
           p.y < static_cast<float>(replay_screen_height);
}
bool whole_pan(float v) { return std::fabs(v) <= replay_pan_most && v == std::trunc(v); }

void check_one(const unsigned char *data, long size)
{
    ReplayReader r;
    char why[200];
    if (!replay_open(r, data, size, VEXTORM_VERSION, why, sizeof why)) {
        if (why[0] == 0 || std::strchr(why, '\n') != nullptr) __builtin_trap();
        return;
    }
    long n = 0;
    ReplayVec2 before{0, 0};
    for (InputFrame f; replay_next_frame(r, &f); n++) {
        if (!pointer_ok(f.pointer.x) || !pointer_ok(f.pointer.y) || f.wheel < -1 || f.wheel > 1 ||
            f.buttons_down > 3 || f.buttons_pressed > 3 || (f.keys_down >> replay_key_count) != 0 ||
            (f.keys_pressed >> replay_key_count) != 0 || (f.buttons_pressed && (!on_picture(f.pointer) || !on_picture(before))) ||
            (f.panning && (!whole_pan(f.pan.x) || !whole_pan(f.pan.y))))
            __builtin_trap();
        before = f.pointer;
        frames[n] = f;
    }
    if (n != r.claims.frames + 1) __builtin_trap();

    // Written again, it reads back the same frames.
    ReplayWriter w;
    replay_write_start(w, rewritten, checkpoints, r.carry, r.game_version);
    for (long i = 0; i < n; i++)
        if (!replay_write_frame(w, frames[i])) __builtin_trap();
    for (long i = 0; i < r.checkpoint_count; i++) replay_write_checkpoint(w, replay_checkpoint_at(r, i));
    const long size2 = replay_write_finish(w, r.claims);
    ReplayReader again;
    if (size2 <= 0 || !replay_open(again, rewritten, size2, VEXTORM_VERSION, why, sizeof why)) __builtin_trap();
    for (long i = 0; i < n; i++) {
        InputFrame f;
        if (!replay_next_frame(again, &f) || std::memcmp(&f.pointer, &frames[i].pointer, sizeof f.pointer) != 0 ||
            f.keys_down != frames[i].keys_down || f.keys_pressed != frames[i].keys_pressed ||
            f.buttons_down != frames[i].buttons_down || f.buttons_pressed != frames[i].buttons_pressed ||
            f.wheel != frames[i].wheel || f.panning != frames[i].panning)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check_one(data, static_cast<long>(size));
    if (size < 8 || size > sizeof sealed) return 0;
    std::memcpy(sealed, data, size);
    const unsigned long crc = crc32_bytes(sealed, static_cast<long>(size) - 4);
    for (int i = 0; i < 4; i++) sealed[size - 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
    check_one(sealed, static_cast<long>(size));
    return 0;
}
