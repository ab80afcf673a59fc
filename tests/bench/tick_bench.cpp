// One simulation tick with the pool full: 767 active actors, 40 of them
// prowling thugs and 4 tornadoes. The pool is put back before every tick so
// each one sees the same crowd. Prints the median cost in nanoseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game_state.h"
#include "powers/powers.h"
#include "raylib_double.h"
#include "sim/sim.h"

namespace {

Actor saved_actors[MAX_ACTORS];
Spawner saved_spawn[MAX_SPAWNS];

void fill_pool()
{
    std::memset(actors, 0, sizeof actors);
    generate_spawns();
    const int thug_homes[4] = {4, 14, 24, 34};
    int slot = 1;
    // Thugs first: each prey search then scans past every citizen.
    for (int n = 0; n < 40; n++, slot++) {
        Actor &a = actors[slot];
        const Spawner &s = spawn[thug_homes[n % 4]];
        a = Actor{};
        a.x = s.x + static_cast<float>((n / 4) * 20 - 100);
        a.y = s.y;
        a.vx = (n % 2) ? 1.0f : -1.0f;
        a.alpha = 1;
        a.state = STATE_PROWL;
        a.type = TYPE_THUG;
        a.home = thug_homes[n % 4];
        a.frame = 1;
        a.timer = 150;
        a.prey = -1;
        a.active = true;
    }
    // Tornadoes over open ground, away from the crowd.
    for (int n = 0; n < 4; n++, slot++) {
        Actor &a = actors[slot];
        a = Actor{};
        a.x = 200.0f + 900.0f * n;
        a.y = 3700;
        a.alpha = 1;
        a.spin = 4;
        a.state = STATE_TORNADO;
        a.look = LOOK_TORNADO;
        a.timer = 600;
        a.prey = -1;
        a.active = true;
    }
    // Citizens along the streets, out of the thugs' reach.
    for (int n = 0; slot < MAX_ACTORS; n++, slot++) {
        Actor &a = actors[slot];
        a = Actor{};
        a.x = 100.0f + static_cast<float>((n * 37) % 3200);
        a.y = 300.0f + static_cast<float>((n * 53) % 2900);
        if (a.y > 1150 && a.y < 1300) a.y += 200;  // keep clear of the north thugs' rows
        if (a.y > 2850 && a.y < 3000) a.y += 200;
        a.vx = (n % 2) ? 1.25f : -1.25f;
        a.alpha = 1;
        a.state = STATE_WALK;
        a.type = n % 3;
        a.home = 1 + n % 40;
        a.frame = 1;
        a.timer = 900;
        a.thought = 1 + n % 122;
        a.prey = -1;
        a.active = true;
    }
    std::memcpy(saved_actors, actors, sizeof actors);
    std::memcpy(saved_spawn, spawn, sizeof spawn);
}

template <typename F>
double median_ns(F tick, int spawner_ticks, int runs)
{
    std::vector<double> t(runs);
    for (int r = 0; r < runs; r++) {
        std::memcpy(actors, saved_actors, sizeof actors);
        std::memcpy(spawn, saved_spawn, sizeof spawn);
        for (int k = 1; k <= 40; k++) spawn[k].ticks = spawner_ticks;
        const auto start = std::chrono::steady_clock::now();
        tick();
        const auto end = std::chrono::steady_clock::now();
        t[r] = std::chrono::duration<double, std::nano>(end - start).count();
    }
    std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
    return t[runs / 2];
}

}  // namespace

int main()
{
    td::reset(1);
    td::recording = false;
    game_mode = 2;
    fill_pool();

    int active = 0, thugs = 0, tornadoes = 0;
    for (const Actor &a : actors) {
        active += a.active;
        thugs += a.active && a.state == STATE_PROWL;
        tornadoes += a.active && a.look == LOOK_TORNADO;
    }
    std::printf("pool: %d active, %d prowling thugs, %d tornadoes\n", active, thugs, tornadoes);

    const int runs = 5000;
    auto whole = [] {
        check_actors();
        check_tornadoes();
        check_spawners();
    };
    median_ns(whole, 10, runs);  // warm-up: caches, branch history, clock speed
    const double tick = median_ns(whole, 10, runs);
    const double wave = median_ns(whole, 60, runs);  // every spawner fires into a full pool
    std::printf("check_actors     %9.0f ns\n", median_ns(check_actors, 10, runs));
    std::printf("check_tornadoes  %9.0f ns\n", median_ns(check_tornadoes, 10, runs));
    std::printf("check_spawners   %9.0f ns\n", median_ns(check_spawners, 10, runs));
    std::printf("one tick         %9.0f ns  (%.2f %% of a 16.7 ms frame)\n", tick, tick / 16.7e6 * 100);
    std::printf("tick with a wave %9.0f ns  (%.2f %% of a 16.7 ms frame)\n", wave, wave / 16.7e6 * 100);
    return 0;
}
