#include "game_state.h"
#include "rules/rules.h"

void end_game() {}

int get_initial() { return 0; }

