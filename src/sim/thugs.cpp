// Thugs: patrol a square around their spawner and seize citizens who pass.
#include <cmath>

#include "game_state.h"
#include "sim/sim.h"

int thug_prey_check(int thug)
{
    if (thug < 0 || thug >= MAX_ACTORS) return -1;
    const int tx = static_cast<int>(actors[thug].x);
    const int ty = static_cast<int>(actors[thug].y);
    // A truncated x within 19 of tx lies strictly between tx - 20 and tx + 20
    // as a number, whichever way it was truncated: a cheap first refusal.
    const double x_lo = tx - 20.0, x_hi = tx + 20.0;
    // The lowest slot in reach wins, not the nearest. Slot 0 is never prey.
    for (int j = 1; j < MAX_ACTORS; j++) {
        const Actor &v = actors[j];
        if (!(v.x > x_lo && v.x < x_hi)) continue;
        if (!v.active || j == thug || v.look != LOOK_NORMAL || v.type == TYPE_THUG || v.timer <= 0) continue;
        if (FR_2d_within(tx, ty, static_cast<int>(v.x), static_cast<int>(v.y), 19)) return j;
    }
    return -1;
}

void thug_lock_on(int thug, int victim)
{
    if (thug < 0 || thug >= MAX_ACTORS || victim < 0 || victim >= MAX_ACTORS) return;
    Actor &t = actors[thug];
    Actor &v = actors[victim];
    // Level in x keeps the old facing.
    if (v.x > t.x) t.vx = 1;
    else if (t.x > v.x) t.vx = -1;
    t.prey = victim;
    score_diff -= 500;
    score_shake += 60;
    v.frame = 7;
    v.state = STATE_CAPTURED;
}

int thug_range_check(int thug)
{
    if (thug < 0 || thug >= MAX_ACTORS) return 1;
    const Actor &t = actors[thug];
    const int h = t.home;
    if (h < 0 || h >= MAX_SPAWNS) return 1;
    // Judged on the step about to be taken: the patrol square is open at 240.
    if (std::fabs((t.x + t.vx) - spawn[h].x) >= 240.0f) return 1;
    if (std::fabs((t.y + t.vy) - spawn[h].y) >= 240.0f) return 1;
    return 0;
}

void thug_wander(int thug)
{
    static const float headings[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const int r = GetRandomValue(0, 3);
    if (thug < 0 || thug >= MAX_ACTORS) return;
    actors[thug].vx = headings[r][0];
    actors[thug].vy = headings[r][1];
    actors[thug].timer = GetRandomValue(100, 200);
}
