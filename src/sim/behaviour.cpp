#include "game_state.h"
#include "sim/sim.h"

void check_actors() {}

