#include "game_state.h"
#include "render/render.h"

void draw_actor(int) {}

