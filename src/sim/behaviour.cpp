// One simulation tick of every actor, by state.
#include "game_state.h"
#include "sim/sim.h"

namespace {

void move(Actor &a)
{
    a.x += a.vx;
    a.y += a.vy;
}

void step_animation(Actor &a)
{
    a.anim_ticks++;
    if (a.anim_ticks > 10) {
        a.anim_ticks = 0;
        a.frame = a.frame == 1 ? 2 : 1;
    }
}

// Subtracted in double and stored as float: the lifetimes of 117, 34 and 67
// ticks depend on exactly this rounding.
void fade(int index, double step)
{
    Actor &a = actors[index];
    a.alpha = static_cast<float>(a.alpha - step);
    if (static_cast<double>(a.alpha) < 0.01) kill_actor(index);
}

void check_prowl(int index)
{
    Actor &a = actors[index];
    const int victim = thug_prey_check(index);
    if (victim != -1) {
        a.state = STATE_MUGGING;
        thug_lock_on(index, victim);
        return;
    }
    if (thug_range_check(index) == 0) {
        move(a);
        step_animation(a);
    } else {
        a.vx = -a.vx;
        a.vy = -a.vy;
        a.timer = GetRandomValue(100, 200);
    }
    a.timer--;
    if (a.timer <= 0) thug_wander(index);
}

void check_mugging(Actor &a)
{
    a.anim_ticks++;
    if (a.anim_ticks > 20) {
        a.anim_ticks = 0;
        a.frame = a.frame == 6 ? 5 : 6;
    }
    // Only the prey slot's timer ends it, whoever occupies that slot now.
    const int p = a.prey;
    if (p >= 0 && p < MAX_ACTORS && actors[p].timer <= 0) {
        a.state = STATE_PROWL;
        a.prey = -1;
    }
}

void check_tossed(int index)
{
    Actor &a = actors[index];
    a.anim_ticks++;
    if (a.anim_ticks > 1) {
        a.anim_ticks = 0;
        a.look ^= 1;
    }
    a.alpha = static_cast<float>(a.alpha - 0.0085);
    a.z += 1;
    a.rotation += a.spin;
    if (static_cast<double>(a.alpha) < 0.01) kill_actor(index);
}

}  // namespace

void check_actors()
{
    // Changes land in the table at once: an actor touched by a lower slot in
    // this pass is handled in its new state when its own turn comes.
    for (int i = 0; i < MAX_ACTORS; i++) {
        Actor &a = actors[i];
        if (!a.active) continue;
        switch (a.state) {
        case STATE_WALK:
            move(a);
            a.timer--;
            step_animation(a);
            if (a.timer <= 0) change_actor_state(i, STATE_LEAVING);
            break;
        case STATE_CAPTURED:
            a.timer--;
            if (a.timer <= 0) change_actor_state(i, STATE_FADING);
            break;
        case STATE_MUGGING:
            check_mugging(a);
            break;
        case STATE_LEAVING:
            move(a);
            step_animation(a);
            fade(i, 0.0085);
            break;
        case STATE_FADING:
            fade(i, 0.0085);
            break;
        case STATE_PROWL:
            check_prowl(i);
            break;
        case STATE_TOSSED:
            check_tossed(i);
            break;
        case STATE_BOLT:
            fade(i, 0.03);
            break;
        case STATE_TORNADO:
            move(a);
            a.timer--;
            if (a.timer <= 0) change_actor_state(i, STATE_TORNADO_END);
            a.rotation += a.spin;
            break;
        case STATE_TORNADO_END:
            move(a);
            a.rotation += a.spin;
            fade(i, 0.015);
            break;
        default:
            break;
        }
    }
}
