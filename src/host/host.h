// The host: start-up, the endless cycle of title, tutorial, play and round end,
// the per-frame driver and the round reset.
#pragma once

// frame.cpp
void update_and_render();
void init_game_variables();

// game.cpp
bool open_devices();        // window, audio, frame rate, hidden pointer; false without a window
void load_assets();
void cleanup();
void game_cycle();          // one pass: record read, reset, title, tutorial, play, round end
void post_top_score();      // cycle step 1
void title_wait();
void title_fade();
void tutorial_phase();
void play_round();
bool wait_rule();           // press then release; true on the frame it completes
void clear_wait_flags();
void title_drift();

// drift_math.cpp: sin and cos for the title drift, the same bits on every build
// (libm's are not); for 0 <= x < 8, within one unit in the last place.
double drift_sin(double x);
double drift_cos(double x);
