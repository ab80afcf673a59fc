#include "game_state.h"
#include "sim/sim.h"

int get_free_actor() { return 0; }

void spawn_actor(int, int, int, float, float, int, bool) {}

void kill_actor(int) {}

void change_actor_state(int, int) {}

int get_population(int) { return 0; }

int get_quadrant(int, int) { return 0; }

