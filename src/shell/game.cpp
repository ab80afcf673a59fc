/*
 * open_devices answers false, on which main returns 1 before loading assets; wait_rule answers
 * true, the rest do nothing.
 */
#include "game_state.h"
#include "shell/shell.h"

bool open_devices() { return false; }
void load_assets() {}
void cleanup() {}
void game_cycle() {}
void post_top_score() {}
void title_wait() {}
void title_fade() {}
void tutorial_phase() {}
void play_round() {}
bool wait_rule() { return true; }
void clear_wait_flags() {}
void title_drift() {}
