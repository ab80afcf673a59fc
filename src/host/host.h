// The host: start-up, the endless cycle of title, tutorial, play and round end,
// the per-frame driver and the round reset.
#pragma once

struct ReplayJudge;  // platform/sys.h

// frame.cpp
void update_and_render();
void init_game_variables();

// game.cpp
bool open_devices();        // window, audio, frame rate, hidden pointer; false without a window
void load_assets();
void cleanup();
void game_cycle();          // one pass: record read, reset, title, tutorial, play, round end
void post_top_score();      // cycle step 1
void show_top_score();      // the title's ticker line of high_score and high_init
void title_wait();
void title_fade();
void tutorial_phase();
void play_round();
bool wait_rule();           // press then release; true on the frame it completes
void clear_wait_flags();
void title_drift();
void round_phases();        // title, fade, tutorial, play, round end

// replays.cpp: every live round recorded and kept; a replay watched or verified.
void begin_cycle();         // a live cycle: nothing stopped
void round_begins();        // after the round reset: the recording starts
void after_frame();         // the end of each frame: the next frame's input recorded, or played
void round_ends();          // after the round end: the replay kept
bool cycle_stopped();       // every loop of the cycle ends at once when true
void ask_recording_cut();   // keeps the stretch recorded so far at the end of this frame (tests)
bool play_offered_replay(); // the page's replay, when one waits: watched in this cycle's place
bool load_replay_file(const char *path, char *why, int why_size);
int watch_loaded_replay();  // --replay: played in the window at its own pace; 0
// --verify's exit statuses, which callers such as a score board rely on.
enum : int {
    verify_held = 0,        // "verified: ...": a whole round, every checkpoint and claim held
    verify_mismatch = 1,    // "mismatch at frame F: ...": the game did something else
    verify_unreadable = 2,  // one line on stderr: no replay this game reads, or one no player could produce
    verify_stretch = 3,     // "stretch held: ...": it held, but it is a stretch cut short, no round
    verify_unwritten = 4,   // the verdict could not be written to stdout (closed, full, a reader gone)
};
int verify_loaded_replay(); // --verify: played without a window; one of the statuses above
int verify_replay_file(const char *path);  // loaded and verified: one of the statuses above
// How the desktop's keep tells a replay of this game from any other file in replays/.
const ReplayJudge &replay_judge();

// board_round.cpp: rounds on a score board, when one is named; nothing otherwise.
void board_round_reset();   // between init_game_variables and round_begins: the ticket, or a local round
void board_frame();         // the end of each live frame: answers, marks, the next ticket at the round's end
void board_round_kept(const unsigned char *bytes, long size);  // a whole round's replay, kept
void board_round_over();    // after the round end, or the round dropped: between frames

// drift_math.cpp: sin and cos for the title drift, the same bits on every build
// (libm's are not); for 0 <= x < 8, within one unit in the last place.
double drift_sin(double x);
double drift_cos(double x);
