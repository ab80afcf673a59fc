// The round clock: counts play ticks down, beeps through the last sixteen seconds
// and ends the round.
#include <cstdlib>

#include "game_state.h"
#include "rules/rules.h"

void check_time()
{
    // The city runs behind the title and the tutorial, but the round has not begun.
    if (game_mode != 2) return;

    const div_t minutes = div(game_ticks, 3600);
    const div_t seconds = div(minutes.rem, 60);
    clock_min = minutes.quot;
    clock_sec = seconds.quot;
    clock_sub = seconds.rem;

    if (clock_min > 0 || clock_sec > 0 || clock_sub > 0) {
        if (clock_min <= 0 && clock_sec >= 0 && clock_sec <= 15 && warning[clock_sec] == 0) {
            PlaySound(sfx[3]);
            warning[clock_sec] = 1;
        }
        game_ticks -= 1;
    } else {
        // The tick that finds nothing left ends the round; game_ticks rests at 0.
        game_over = 1;
    }
}
