// City simulation: the actor pool, behaviour states, spawners and thugs.
#pragma once

// actors.cpp
int get_free_actor();
void spawn_actor(int type, int x, int y, float dir_x, float dir_y, int home, bool riot);
void kill_actor(int index);
void change_actor_state(int index, int new_state);
int get_population(int home);
int get_quadrant(int x, int y);

// behaviour.cpp
void check_actors();

// spawners.cpp
void generate_spawns();
void generate_spawn_group(int first, int base_x, int base_y);
void check_spawners();

// thugs.cpp
int thug_prey_check(int thug);
void thug_lock_on(int thug, int victim);
int thug_range_check(int thug);
void thug_wander(int thug);

// The same answer as FR_2d_dist(x1, y1, x2, y2) <= r, without the square root:
// a truncated distance is at most r exactly when the squared distance is below
// (r + 1)^2, and either axis alone beyond r already rules a point out.
inline bool FR_2d_within(int x1, int y1, int x2, int y2, int r)
{
    const long long dx = static_cast<long long>(x1) - x2;
    const long long dy = static_cast<long long>(y1) - y2;
    if (dx > r || dx < -r || dy > r || dy < -r) return false;
    const long long reach = static_cast<long long>(r) + 1;
    return dx * dx + dy * dy < reach * reach;
}
