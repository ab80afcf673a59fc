#include "game_state.h"
#include "render/render.h"

void draw_bolt(int) {}

void draw_tornado(int) {}

