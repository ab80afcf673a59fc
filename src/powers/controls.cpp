#include "game_state.h"
#include "powers/powers.h"

void check_input() {}

void zoom_camera(float, float) {}

void check_bubbles() {}

