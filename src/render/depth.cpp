// Depth order: actors lower on the screen are drawn over those higher up.
#include "game_state.h"
#include "platform/sys.h"
#include "render/render.h"

SortEntry sorted[MAX_ACTORS];

void FR_merge_actors()
{
    // The order decides only who is drawn on top; of the pass, only the random
    // numbers the tornadoes draw reach the round, and their count is the same in
    // any order. Unshown, the sort (most of a verifier's time) and the pictures go.
    if (vid_shows_nothing()) {
        for (int i = 0; i < MAX_ACTORS; i++)
            if (actors[i].active && actors[i].look == LOOK_TORNADO) tornado_random_draws(i);
        return;
    }
    FR_prep_for_sort();
    FR_quicksort(0, MAX_ACTORS - 1);
    begin_atlas_blend();
    for (int p = 0; p < MAX_ACTORS; p++)
        if (sorted[p].index != -1) draw_actor(sorted[p].index);
    end_atlas_blend();
}

void FR_prep_for_sort()
{
    for (int i = 0; i < MAX_ACTORS; i++) {
        sorted[i].key = -1;
        sorted[i].index = -1;
        if (actors[i].active) {
            sorted[i].key = static_cast<int>(actors[i].y);
            sorted[i].index = i;
        }
    }
}

// Not stable, and the order it leaves among equal keys decides who is drawn on
// top, so every step of the partition matters. A run of equal keys is peeled
// one entry per level: an empty table recurses 767 deep.
void FR_quicksort(int lo, int hi)
{
    if (lo >= hi) return;
    if (hi == lo + 1) {
        if (sorted[lo].key > sorted[hi].key) FR_swap_int(lo, hi);
        return;
    }
    const int mid = lo + (hi - lo) / 2;
    const int pivot = sorted[mid].key;
    FR_swap_int(mid, hi);
    int i = lo;
    int j = hi - 1;
    do {
        while (i <= j && sorted[i].key <= pivot) i++;
        while (i <= j && sorted[j].key > pivot) j--;
        if (i < j) FR_swap_int(i, j);
    } while (i < j);
    FR_swap_int(i, hi);
    FR_quicksort(lo, i - 1);
    FR_quicksort(i + 1, hi);
}

void FR_swap_int(int a, int b)
{
    const SortEntry t = sorted[a];
    sorted[a] = sorted[b];
    sorted[b] = t;
}
