#include "game_state.h"
#include "sim/sim.h"

void generate_spawns() {}

void generate_spawn_group(int, int, int) {}

void check_spawners() {}

