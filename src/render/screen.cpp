#include "game_state.h"
#include "render/render.h"

void render_frame(int) {}

