#include "game_state.h"
#include "powers/powers.h"

void whoosh(int, int) {}

void check_tornadoes() {}

void toss_actor(int) {}

