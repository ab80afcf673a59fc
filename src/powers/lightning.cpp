// The lightning strike and the recharging of both powers.
#include <climits>

#include "game_state.h"
#include "powers/powers.h"
#include "rules/rules.h"
#include "sim/sim.h"

namespace {
constexpr int strike_reach = 29;
constexpr int strike_offset = 8;  // the bolt's foot sits below and right of where it hits
}

void zap(int x, int y)
{
    const int slot = get_free_actor();
    if (slot < 0 || slot >= MAX_ACTORS) return;
    Actor &a = actors[slot];
    a.x = static_cast<float>(x);
    a.y = static_cast<float>(y);
    a.z = 0.0f;
    // Only the facing is drawn; otherwise vx keeps what the slot holds.
    if (GetRandomValue(0, 1) != 0) a.vx = -1.0f;
    a.alpha = 1.0f;
    a.rotation = 0.0f;
    a.spin = 0.0f;
    a.state = STATE_BOLT;
    a.look = LOOK_BOLT;
    a.home = 0;
    a.anim_ticks = 0;
    a.frame = 0;
    a.type = 0;
    a.prey = -1;
    a.active = true;

    const int r = GetRandomValue(0, 20);
    const float pitch = static_cast<float>(0.9 + r / 10.0);
    SetSoundPitch(sfx[1], pitch);
    PlaySound(sfx[1]);
}

void zap_area(int x, int y)
{
    const int cx = x - strike_offset;
    const int cy = y - strike_offset;
    for (int i = 0; i < MAX_ACTORS; i++) {
        const Actor &a = actors[i];
        // Only plain people: bolts, tornadoes and flashing victims are spared.
        if (!a.active || a.look != LOOK_NORMAL) continue;
        if (FR_2d_dist(static_cast<int>(a.x), static_cast<int>(a.y), cx, cy) <= strike_reach) zap_actor(i);
    }
}

void throw_actor(int index, int weapon)
{
    if (index < 0 || index >= MAX_ACTORS) return;
    Actor &a = actors[index];
    if (a.state == STATE_TOSSED) return;
    const int s = GetRandomValue(5, 9);
    a.state = STATE_TOSSED;
    a.look = LOOK_FLASH;
    a.frame = 3;
    a.spin = static_cast<float>(GetRandomValue(0, 600) / 100 - 3);
    PlaySound(sfx[s]);
    score_hit(weapon, index);
}

void zap_actor(int index) { throw_actor(index, 0); }

void check_recharge()
{
    // Counts freeze at the maximum and are never reset, so they carry into the next
    // round; nor do they ever wrap, whatever they were handed.
    if (b_charge < b_max && b_ticks < INT_MAX) b_ticks += 1;
    if (b_ticks > b_rate) {
        b_charge += 1;
        b_ticks = 0;
    }
    if (t_charge < t_max && t_ticks < INT_MAX) t_ticks += 1;
    if (t_ticks > t_rate) {
        t_charge += 1;
        t_ticks = 0;
    }
}
