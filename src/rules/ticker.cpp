#include "game_state.h"
#include "rules/rules.h"

void set_bulletin(int, Color, int) {}

void check_bulletin() {}

void draw_bulletin() {}

