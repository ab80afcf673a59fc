// Scoring and round rules: points, clock, news ticker, round end, the record file,
// and each round's replay recorded and played back against the game's state.
#pragma once

#include <cstdio>

#include "platform/input.h"
#include "raylib.h"
#include "replay/replay.h"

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
void write_high_score();  // the round's score and initials, when they still beat the stored record
int read_high_score();
void write_32bit_int(FILE *file, int value);
int read_32bit_value(FILE *file);
void encode_high_score(unsigned char (&bytes)[7]);          // hi_score.initials and score as the file holds them
void parse_high_score(const unsigned char *bytes, int count);  // the record from a file's first count (0..7) bytes

// ---------------------------------------------------------------- replays
// replay.cpp: the recording of each round and the playing back of one, against
// the game's state. The format itself is src/replay's (replay/replay.h).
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
// At the end: the "verified" line (for a stretch, "stretch held"), or the mismatch.
bool replay_play_claims_hold(char *line, int size);
void replay_play_end();
bool replay_playing();
// The round's score lines and record pass here: hashed, and true when they are to
// go out (not while a replay plays back).
bool replay_saw_score_line(const char *text, int length);
bool replay_saw_record(const unsigned char (&bytes)[7]);
