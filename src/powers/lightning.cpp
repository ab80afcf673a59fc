#include "game_state.h"
#include "powers/powers.h"

void zap(int, int) {}

void zap_area(int, int) {}

void zap_actor(int) {}

void check_recharge() {}

