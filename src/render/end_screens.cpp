#include "game_state.h"
#include "render/render.h"

void draw_summary() {}

void draw_high_score() {}

