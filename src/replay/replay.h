// The replay format (docs/replay-format.md): one round's input from its reset to the
// end of its round end, what it carried in and claims came of it, and its
// checkpoints. Bytes only: this module knows nothing of the game's state, raylib or
// any platform, so the game, the verifier, the fuzzer and the score board read
// replays with one reader. Nothing of a replay is used before every byte of it has
// been checked.
#pragma once

constexpr int replay_format_version = 1;
constexpr long replay_max_bytes = 4L << 20;     // 4 MiB
constexpr long replay_max_frames = 216000;      // an hour at 60 frames a second
constexpr int replay_checkpoint_frames = 60;    // a checkpoint after every 60th frame
constexpr long replay_max_checkpoints = replay_max_frames / replay_checkpoint_frames;
constexpr int replay_version_size = 16;
constexpr int replay_checkpoint_size = 42;

// What a player can produce, and so all a replay may hold (docs/replay-format.md
// gives every field's range; the reader refuses the rest).
constexpr int replay_screen_width = 1280;   // the logical screen the pointer is on
constexpr int replay_screen_height = 960;
constexpr float replay_pointer_least = -32768.0f;  // X11's and Windows' window coordinates are 16 bits
constexpr float replay_pointer_most = 32767.0f;
constexpr float replay_pan_most = 4096.0f;  // a touch drag's hand-off, whole pixels either way
constexpr int replay_b_ticks_most = 60;     // the lightning's recharge, in ticks
constexpr int replay_t_ticks_most = 300;    // the tornado's
constexpr int replay_cam_speed_most = 7;    // a pan's speed once friction has had its frame

// Two floats, as the format stores them (raylib's Vector2 has the same fields).
struct ReplayVec2 {
    float x, y;
};

// Every key the game reads, by its raylib code: a frame's key states are bits in
// this order. A-Z, 0-9, Space, Right, Left, Up, Down, Left Shift, Right Shift.
constexpr int replay_key_count = 43;
inline constexpr int replay_key_codes[replay_key_count] = {
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
    32, 262, 263, 265, 264, 340, 344,
};

// One frame's input as the game reads it (src/platform/input.h samples it), and
// what a replay plays back.
struct InputFrame {
    ReplayVec2 pointer;              // on the logical screen
    unsigned char buttons_down;      // bit 0 left, bit 1 right
    unsigned char buttons_pressed;
    signed char wheel;               // one whole step: -1, 0, +1
    bool panning;                    // a touch drag hands the pan off this frame
    ReplayVec2 pan;
    unsigned long long keys_down;    // bit i for replay_key_codes[i]
    unsigned long long keys_pressed;
};

// What the round reads that an earlier round or the title left behind.
struct ReplayCarry {
    int score_derps, b_ticks, t_ticks;
    ReplayVec2 cam_velocity;
    int tutorial_seen;
    int high_score;
    char high_init[3];
    float t_angle[4];
    unsigned int random_state;     // the generator's state at the reset
    unsigned long long keys_down;  // held during the frame before the reset: bit i for replay_key_codes[i]
    unsigned char buttons_down;    // bit 0 left, bit 1 right
};

// What a replay says came of it.
struct ReplayClaims {
    long frames;
    bool whole;                    // to the end of the round end; false for a stretch cut short
    bool record_written;
    unsigned char record[7];       // user.dat as written, when it was
    int score, kills_good, kills_bad, kills_thug, kills_hvt;
    unsigned long lines;           // score lines printed
    unsigned long long lines_hash; // FNV-1a of every byte of them, newlines included
};

// The game after a frame whose count is a multiple of replay_checkpoint_frames.
struct ReplayCheckpoint {
    int score, score_diff, kills_good, kills_bad, kills_thug, kills_hvt;
    int b_charge, t_charge;
    unsigned long long world;      // the camera, the active actors, the spawners, the phase
    unsigned long long trace;      // the world point under the pointer every frame, every score line
};

// FNV-1a, 64 bits: the replays' hashes.
constexpr unsigned long long fnv_start = 14695981039346656037ull;
unsigned long long fnv_bytes(unsigned long long hash, const void *bytes, long count);
unsigned long crc32_bytes(const unsigned char *bytes, long count);

// A checkpoint's 42 bytes as a replay stores them: one encoder for the writer and
// for a score board's marks, whose value is the FNV-1a 64 of those bytes.
void replay_checkpoint_encode(const ReplayCheckpoint &c, unsigned char *bytes);
ReplayCheckpoint replay_checkpoint_decode(const unsigned char *bytes);
unsigned long long replay_checkpoint_hash(const ReplayCheckpoint &c);

// Makes a replay in a buffer of replay_max_bytes bytes owned by the caller, with
// room kept for the checkpoints of every frame it can take.
struct ReplayWriter {
    unsigned char *out;            // the file as it grows
    ReplayCheckpoint *checkpoints; // replay_max_checkpoints of them
    long stream_size, frames, checkpoint_count, run;
    InputFrame previous;
    bool full;
};
void replay_write_start(ReplayWriter &w, unsigned char *out, ReplayCheckpoint *checkpoints, const ReplayCarry &carry,
                        const char *game_version);
bool replay_write_frame(ReplayWriter &w, const InputFrame &frame);  // false once full
void replay_write_checkpoint(ReplayWriter &w, const ReplayCheckpoint &c);
long replay_write_finish(ReplayWriter &w, const ReplayClaims &claims);  // the file's size; 0 when full

// Reads one, every byte checked before anything of it is used.
struct ReplayReader {
    const unsigned char *bytes;
    long size;
    char game_version[replay_version_size + 1];
    ReplayCarry carry;
    ReplayClaims claims;
    long checkpoint_count;
    // the frame cursor
    long stream_start, stream_end, at, frame, run;
    InputFrame current;
};
// True for a replay of this format made by game_version, every frame of it read;
// otherwise false and one line in why.
bool replay_open(ReplayReader &r, const unsigned char *bytes, long size, const char *game_version, char *why,
                 int why_size);
// The same checks but the frames', for a replay of any game version: its layout,
// checksum, version, carried state and claims (a reader that knows several
// versions compares r.game_version itself). replay_next_frame needs replay_open.
bool replay_open_header(ReplayReader &r, const unsigned char *bytes, long size, char *why, int why_size);
void replay_rewind(ReplayReader &r);
bool replay_next_frame(ReplayReader &r, InputFrame *frame);  // false past the last frame
ReplayCheckpoint replay_checkpoint_at(const ReplayReader &r, long index);
