// The tornado: placing it, its random walk, and everything it throws.
#include "game_state.h"
#include "powers/powers.h"
#include "rules/rules.h"
#include "sim/sim.h"

namespace {
constexpr int tornado_reach = 49;
constexpr float tornado_offset = 8.0f;
constexpr int tornado_travel = 600;
constexpr float tornado_spin = 4.0f;
}

void whoosh(int x, int y)
{
    const int slot = get_free_actor();
    if (slot < 0 || slot >= MAX_ACTORS) return;
    Actor &a = actors[slot];
    a.x = static_cast<float>(x);
    a.y = static_cast<float>(y);
    a.z = 0.0f;
    a.vx = 0.0f;
    a.vy = 0.0f;
    a.alpha = 1.0f;
    a.rotation = static_cast<float>(GetRandomValue(0, 360));
    a.spin = tornado_spin;
    a.state = STATE_TORNADO;
    a.look = LOOK_TORNADO;
    a.timer = tornado_travel;
    a.home = 0;
    a.anim_ticks = 0;
    a.frame = 0;
    a.type = 0;
    a.prey = -1;
    a.active = true;
    PlaySound(sfx[2]);
}

void check_tornadoes()
{
    // Slot 0 is the overflow slot: a tornado there neither wanders nor throws.
    for (int i = 1; i < MAX_ACTORS; i++) {
        Actor &t = actors[i];
        if (!t.active || t.look != LOOK_TORNADO) continue;
        t.vx = static_cast<float>(static_cast<double>(t.vx) + GetRandomValue(-4, 4) / 100.0);
        t.vy = static_cast<float>(static_cast<double>(t.vy) + GetRandomValue(-4, 4) / 100.0);

        const int cx = static_cast<int>(t.x - tornado_offset);
        const int cy = static_cast<int>(t.y - tornado_offset);
        // Anything not already tossed goes up, bolts and other tornadoes included.
        for (int j = 1; j < MAX_ACTORS; j++) {
            const Actor &a = actors[j];
            if (!a.active || a.state == STATE_TOSSED || j == i) continue;
            if (FR_2d_within(cx, cy, static_cast<int>(a.x), static_cast<int>(a.y), tornado_reach)) toss_actor(j);
        }
    }
}

void toss_actor(int index) { throw_actor(index, 1); }
