#include "game_state.h"
#include "render/render.h"

void draw_title_hud() {}

void draw_top_hud() {}

