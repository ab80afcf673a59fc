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
