#include "game_state.h"
#include "sim/sim.h"

int thug_prey_check(int) { return -1; }

void thug_lock_on(int, int) {}

int thug_range_check(int) { return 1; }

void thug_wander(int) {}

