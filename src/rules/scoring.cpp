#include "game_state.h"
#include "rules/rules.h"

void score_hit(int, int) {}

void check_score() {}

