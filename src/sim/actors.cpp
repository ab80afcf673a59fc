// The actor pool: one fixed table of 768 slots, handed out lowest index first.
#include "game_state.h"
#include "rules/rules.h"
#include "sim/sim.h"

int get_free_actor()
{
    // Slot 0 is never searched: it only takes the overflow once 1..767 are full.
    for (int i = 1; i < MAX_ACTORS; i++)
        if (!actors[i].active) return i;
    return 0;
}

void spawn_actor(int type, int x, int y, float dir_x, float dir_y, int home, bool riot)
{
    const int slot = get_free_actor();
    if (slot < 0 || slot >= MAX_ACTORS) return;
    Actor &a = actors[slot];

    a.look = LOOK_NORMAL;
    a.alpha = 1.0f;
    a.rotation = 0;
    a.anim_ticks = 0;
    a.home = home;
    a.timer = GetRandomValue(500, 1200);
    a.thought = GetRandomValue(1, 122);
    a.spin = 0;
    a.prey = -1;
    a.x = static_cast<float>(x);
    a.y = static_cast<float>(y);
    a.z = 0;
    a.vx = static_cast<float>(GetRandomValue(50, 200) / 100.0 * dir_x);
    a.vy = static_cast<float>(GetRandomValue(1, 2)) * dir_y;
    a.frame = 1;
    a.type = type;

    if (type != TYPE_THUG && GetRandomValue(0, 1000) == 2) {
        a.type = TYPE_HVT;
        set_bulletin(10 + get_quadrant(x, y), Color{255, 255, 0, 255}, 600);
    }

    if (type == TYPE_THUG) {
        a.state = STATE_PROWL;
        a.timer = static_cast<int>(a.timer * 0.5);
        a.thought = 0;
        if (!riot && GetRandomValue(0, 10) == 1) {
            // This slot is not marked in use yet, so the first rioter takes it over.
            for (int n = 0; n < 10; n++) {
                const int d_y = GetRandomValue(-1, 1);
                const int d_x = GetRandomValue(-1, 1);
                spawn_actor(TYPE_THUG, x, y, static_cast<float>(d_x), static_cast<float>(d_y), home, true);
            }
            set_bulletin(15 + get_quadrant(x, y), Color{242, 103, 119, 255}, 600);
        }
    } else {
        a.state = STATE_WALK;
    }

    a.active = true;
}

void kill_actor(int index)
{
    if (index < 0 || index >= MAX_ACTORS) return;
    // Position, height, frame and type stay behind from the last occupant.
    Actor &a = actors[index];
    a.active = false;
    a.look = LOOK_NORMAL;
    a.state = STATE_FREE;
    a.anim_ticks = 0;
    a.home = 0;
    a.thought = 0;
    a.prey = -1;
    a.spin = 0;
    a.alpha = 1.0f;
    a.rotation = 0;
    a.timer = 1000;
    a.vx = 0;
    a.vy = 0;
}

void change_actor_state(int index, int new_state)
{
    if (index < 0 || index >= MAX_ACTORS) return;
    // Only the three fading states are entered here, each from full opacity.
    if (new_state == STATE_LEAVING || new_state == STATE_FADING || new_state == STATE_TORNADO_END) {
        actors[index].state = new_state;
        actors[index].alpha = 1.0f;
    }
}

int get_population(int home)
{
    int count = 0;
    for (int i = 1; i < MAX_ACTORS; i++)
        if (actors[i].active && actors[i].home == home) count++;
    return count;
}

int get_quadrant(int x, int y)
{
    // 0 upper left, 1 upper right, 2 lower left, 3 lower right.
    return (x >= 1600 ? 1 : 0) + (y >= 2000 ? 2 : 0);
}
