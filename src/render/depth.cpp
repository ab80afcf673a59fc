#include "game_state.h"
#include "render/render.h"

SortEntry sorted[MAX_ACTORS];

void FR_merge_actors() {}

void FR_prep_for_sort() {}

void FR_quicksort(int, int) {}

void FR_swap_int(int, int) {}

