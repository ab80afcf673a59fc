// The spawn points that feed the city: four identical blocks of ten.
#include "game_state.h"
#include "sim/sim.h"

namespace {

struct SpawnPlace {
    int dx, dy;           // offset from the block's base point
    float dir_x, dir_y;
    int kind;
};

// One block; the fourth is the thug spawner.
const SpawnPlace block[10] = {
    {403, -210, -1, 0, 0},  {773, -210, -1, 0, 0}, {-417, -210, 1, 0, 0}, {2, -160, 1, 0, 1},
    {168, -430, 0, 1, 0},   {-197, -430, 0, 1, 0}, {168, 420, 0, -1, 0},  {-197, 420, 0, -1, 0},
    {413, 175, -1, 0, 0},   {-417, 175, 1, 0, 0},
};

}  // namespace

void generate_spawns()
{
    generate_spawn_group(1, 577, 1380);
    generate_spawn_group(11, 2145, 1380);
    generate_spawn_group(21, 2145, 3097);
    generate_spawn_group(31, 577, 3097);
}

void generate_spawn_group(int first, int base_x, int base_y)
{
    for (int n = 0; n < 10; n++) {
        const int k = first + n;
        if (k < 0 || k >= MAX_SPAWNS) continue;
        Spawner &s = spawn[k];
        s.x = static_cast<float>(base_x + block[n].dx);
        s.y = static_cast<float>(base_y + block[n].dy);
        s.dir_x = block[n].dir_x;
        s.dir_y = block[n].dir_y;
        s.kind = block[n].kind;
        s.interval = 60;
        s.ticks = 0;
        s.active = true;
    }
}

void check_spawners()
{
    // Each firing redraws only the jitter across its direction of travel; the
    // other one carries over from the last spawner that drew it in this call.
    int jitter_x = 0;
    int jitter_y = 0;
    for (int k = 1; k < MAX_SPAWNS; k++) {
        Spawner &s = spawn[k];
        if (!s.active) continue;
        if (s.kind == 0) {
            s.ticks++;
            if (s.ticks <= s.interval) continue;
        } else if (s.kind == 1) {
            // A thug spawner waits until every thug it made is gone.
            if (get_population(k) != 0) continue;
            s.ticks++;
            if (s.ticks <= s.interval) continue;
        } else {
            continue;
        }
        if (s.dir_x != 0) jitter_y = GetRandomValue(-50, 50);
        if (s.dir_y != 0) jitter_x = GetRandomValue(-50, 50);
        const int x = static_cast<int>(s.x + static_cast<float>(jitter_x));
        const int y = static_cast<int>(s.y + static_cast<float>(jitter_y));
        const int type = s.kind == 0 ? GetRandomValue(0, 2) : TYPE_THUG;
        spawn_actor(type, x, y, s.dir_x, s.dir_y, k, false);
        s.ticks = 0;
    }
}
