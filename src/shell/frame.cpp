/*
 * Both functions return at once and leave all game state unchanged.
 */
#include "game_state.h"
#include "shell/shell.h"

void update_and_render() {}
void init_game_variables() {}
