#include "game_state.h"
#include "rules/rules.h"

void check_time() {}

