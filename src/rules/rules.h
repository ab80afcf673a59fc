// Scoring and round rules: points, clock, news ticker, round end and the record file.
#pragma once

#include <cstdio>

#include "platform/input.h"
#include "raylib.h"

// scoring.cpp
void score_hit(int weapon, int index);
void check_score();

// clock.cpp
void check_time();

// ticker.cpp
void set_bulletin(int message, Color color, int ticks);
void check_bulletin();
void draw_bulletin();

// round_end.cpp
void end_game();
int get_initial();

// high_score_file.cpp
void write_high_score();
int read_high_score();
void write_32bit_int(FILE *file, int value);
int read_32bit_value(FILE *file);
void encode_high_score(unsigned char (&bytes)[7]);          // hi_score.initials and score as the file holds them
void parse_high_score(const unsigned char *bytes, int count);  // the record from a file's first count (0..7) bytes

// ---------------------------------------------------------------- replays
// A replay: what one round read of the player, from its reset to the end of its
// round end, and what it claims came of it (docs/replay-format.md).

constexpr int replay_format_version = 1;
constexpr long replay_max_bytes = 4L << 20;     // 4 MiB
constexpr long replay_max_frames = 216000;      // an hour at 60 frames a second
constexpr int replay_checkpoint_frames = 60;    // a checkpoint after every 60th frame
constexpr int replay_version_size = 16;

// What the round reads that an earlier round or the title left behind.
struct ReplayCarry {
    int score_derps, b_ticks, t_ticks;
    Vector2 cam_velocity;
    int tutorial_seen;
    int high_score;
    char high_init[3];
    float t_angle[4];
    unsigned int random_state;     // GetRandomState() at the reset
    unsigned long long keys_down;  // held during the frame before the reset: bit i for input_keys[i]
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

// The bytes a checkpoint is stored as; a board's marks hash the same bytes.
constexpr int replay_checkpoint_size = 42;
void replay_checkpoint_bytes(const ReplayCheckpoint &c, unsigned char *bytes);  // replay_checkpoint_size of them

// FNV-1a, 64 bits: the replays' hashes.
constexpr unsigned long long fnv_start = 14695981039346656037ull;
unsigned long long fnv_bytes(unsigned long long hash, const void *bytes, long count);
unsigned long crc32_bytes(const unsigned char *bytes, long count);

// Makes a replay in a buffer of replay_max_bytes bytes owned by the caller, with
// room kept for the checkpoints of every frame it can take.
struct ReplayWriter {
    unsigned char *out;            // the file as it grows
    ReplayCheckpoint *checkpoints; // replay_max_frames / replay_checkpoint_frames of them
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
// True for a replay of this game's format; otherwise false and one line in why.
bool replay_open(ReplayReader &r, const unsigned char *bytes, long size, const char *game_version, char *why,
                 int why_size);
void replay_rewind(ReplayReader &r);
bool replay_next_frame(ReplayReader &r, InputFrame *frame);  // false past the last frame
ReplayCheckpoint replay_checkpoint_at(const ReplayReader &r, long index);

// replay.cpp: the recording of each round and the playing back of one, against
// the game's state.
ReplayCarry replay_carry_now();                    // as the round reset leaves it
void replay_carry_apply(const ReplayCarry &carry); // the generator's state too
ReplayCheckpoint replay_checkpoint_now();
void replay_record_begin(const InputFrame &first); // at the round reset, with the first frame's input
void replay_record_frame_done(const InputFrame &next);  // after each frame, with the next one's
long replay_record_finish(bool whole, const unsigned char **bytes);  // the file; 0 when none could be made
void replay_record_drop();
bool replay_recording();
bool replay_record_full();                         // the round outgrew the recording
long replay_record_frames();                       // frames recorded since the reset
bool replay_record_last_checkpoint(ReplayCheckpoint *c);  // the latest checkpoint written; false before any
bool replay_load(const unsigned char *bytes, long size, char *why, int why_size);
const ReplayReader &replay_loaded();
void replay_play_begin();                          // after the round reset: its state, its first frame's input
enum class ReplayStep {
    go_on,
    ended,     // a stretch's last frame has run
    differs,   // the game no longer does what the replay says (line says where)
    over,      // the round goes on past the replay's last frame
};
ReplayStep replay_play_frame_done(char *line, int size);
bool replay_play_claims_hold(char *line, int size);  // at the end: the "verified" line, or the mismatch
void replay_play_end();
bool replay_playing();
// The round's score lines and record pass here: hashed, and true when they are to
// go out (not while a replay plays back).
bool replay_saw_score_line(const char *text, int length);
bool replay_saw_record(const unsigned char (&bytes)[7]);
