#include "game_state.h"
#include "rules/rules.h"

void write_high_score() {}

int read_high_score() { return 0; }

void write_32bit_int(FILE *, int) {}

int read_32bit_value(FILE *) { return 0; }

