// The spawn points: layout, the first wave, the jitter that carries from one
// spawner to the next, and the thug spawners' wait for an empty population.
#include <vector>

#include "sim/sim.h"
#include "test_support.h"

namespace {

class Spawners : public GameTest {};

// Distinct, recognisable jitter for spawner k.
int jitter_of(int k) { return k - 20; }

// Every draw of one firing of spawner k: its jitter, its type if it makes
// citizens, then spawn_actor's timer, thought, speed, step and its last chance
// (high-value target or riot), which never comes up.
void queue_firing(int k)
{
    const Spawner &s = spawn[k];
    std::vector<int> q = {jitter_of(k)};
    if (s.kind == 0) q.push_back(k % 3);
    q.insert(q.end(), {600 + k, k, 100, 1, 0});
    td::queue_random(q);
}

void run_ticks(int n)
{
    for (int t = 0; t < n; t++) check_spawners();
}

int active_count()
{
    int n = 0;
    for (const Actor &a : actors) n += a.active ? 1 : 0;
    return n;
}

// The one actor spawner k made; -1 if it made none or several.
int made_by(int k)
{
    int found = -1;
    for (int i = 0; i < MAX_ACTORS; i++) {
        if (!actors[i].active || actors[i].home != k) continue;
        if (found != -1) return -1;
        found = i;
    }
    return found;
}

}  // namespace

TEST_F(Spawners, FourBlocksOfTenInTheirQuadrants)
{
    struct Block {
        int first, base_x, base_y, quadrant;
    };
    const Block blocks[] = {{1, 577, 1380, 0}, {11, 2145, 1380, 1}, {21, 2145, 3097, 3}, {31, 577, 3097, 2}};
    for (const Block &b : blocks) {
        const Spawner &thug = spawn[b.first + 3];
        EXPECT_EQ(thug.kind, 1);
        EXPECT_EQ(thug.x, static_cast<float>(b.base_x + 2));
        EXPECT_EQ(thug.y, static_cast<float>(b.base_y - 160));
        for (int k = b.first; k < b.first + 10; k++) {
            const Spawner &s = spawn[k];
            SCOPED_TRACE(k);
            EXPECT_TRUE(s.active);
            EXPECT_EQ(s.interval, 60);
            EXPECT_EQ(s.ticks, 0);
            EXPECT_EQ(s.kind, k == b.first + 3 ? 1 : 0);
            EXPECT_EQ((s.dir_x != 0) + (s.dir_y != 0), 1);
            for (int jx : {-50, 50})
                for (int jy : {-50, 50})
                    EXPECT_EQ(get_quadrant(static_cast<int>(s.x) + jx, static_cast<int>(s.y) + jy), b.quadrant);
        }
    }
    EXPECT_FALSE(spawn[0].active);
    for (int k = 41; k < MAX_SPAWNS; k++) EXPECT_FALSE(spawn[k].active) << k;
    // The first block's citizen points span x 160..1350 and y 950..1800.
    EXPECT_EQ(spawn[2].x, 1350.0f);
    EXPECT_EQ(spawn[3].x, 160.0f);
    EXPECT_EQ(spawn[5].y, 950.0f);
    EXPECT_EQ(spawn[7].y, 1800.0f);
}

TEST_F(Spawners, FirstWaveComesOnThe61stTickWithCarriedJitter)
{
    run_ticks(60);
    EXPECT_EQ(active_count(), 0);
    EXPECT_TRUE(td::randoms.empty());

    for (int k = 1; k <= 40; k++) queue_firing(k);
    check_spawners();
    EXPECT_EQ(td::queued_randoms_left(), 0);

    int citizens = 0, thugs = 0;
    for (const Actor &a : actors) {
        if (!a.active) continue;
        if (a.type == TYPE_THUG) thugs++;
        else citizens++;
    }
    EXPECT_EQ(citizens, 36);
    EXPECT_EQ(thugs, 4);

    struct Case {
        int k;
        int jitter_x, jitter_y;  // what the spawned person's start shows
    };
    const Case cases[] = {
        {1, 0, jitter_of(1)},  {3, 0, jitter_of(3)},  {4, 0, jitter_of(4)},  // no x jitter drawn yet
        {5, jitter_of(5), jitter_of(4)}, {8, jitter_of(8), jitter_of(4)},    // y from the thug spawner
        {9, jitter_of(8), jitter_of(9)}, {14, jitter_of(8), jitter_of(14)},  // x from spawner 8
        {15, jitter_of(15), jitter_of(14)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        const int i = made_by(c.k);
        ASSERT_NE(i, -1);
        EXPECT_EQ(actors[i].x, spawn[c.k].x + c.jitter_x);
        EXPECT_EQ(actors[i].y, spawn[c.k].y + c.jitter_y);
        EXPECT_EQ(actors[i].timer, spawn[c.k].kind == 1 ? (600 + c.k) / 2 : 600 + c.k);
        if (spawn[c.k].kind == 0) EXPECT_EQ(actors[i].type, c.k % 3);
    }
    for (int k = 1; k <= 40; k++) EXPECT_EQ(spawn[k].ticks, 0) << k;
}

TEST_F(Spawners, CitizenSpawnerFiresEvery61TicksWhateverThePopulation)
{
    for (int k = 1; k < MAX_SPAWNS; k++) spawn[k].active = (k == 1);
    run_ticks(61);
    EXPECT_EQ(get_population(1), 1);
    run_ticks(60);
    EXPECT_EQ(get_population(1), 1);
    check_spawners();
    EXPECT_EQ(get_population(1), 2);
}

TEST_F(Spawners, ThugSpawnerWaitsUntilItsThugsAreGone)
{
    for (int k = 1; k < MAX_SPAWNS; k++) spawn[k].active = (k == 4);
    queue_firing(4);
    run_ticks(61);
    const int thug = made_by(4);
    ASSERT_NE(thug, -1);
    EXPECT_EQ(actors[thug].type, TYPE_THUG);

    // Prowling, mugging or tossed, it still counts, and the counter stands.
    for (int state : {STATE_PROWL, STATE_MUGGING, STATE_TOSSED}) {
        actors[thug].state = state;
        run_ticks(100);
    }
    EXPECT_EQ(spawn[4].ticks, 0);
    EXPECT_EQ(get_population(4), 1);

    kill_actor(thug);
    run_ticks(60);
    EXPECT_EQ(get_population(4), 0);
    queue_firing(4);
    check_spawners();
    EXPECT_EQ(get_population(4), 1);
}

TEST_F(Spawners, SlotsOutsideTheLayoutAndUnknownKindsNeverFire)
{
    for (int k = 1; k < MAX_SPAWNS; k++) spawn[k].active = false;
    spawn[0] = Spawner{100, 100, 1, 0, 0, 0, 0, true};   // never visited
    spawn[50] = Spawner{100, 100, 1, 0, 2, 0, 0, true};  // a kind that is skipped
    run_ticks(200);
    EXPECT_EQ(active_count(), 0);
    EXPECT_EQ(spawn[50].ticks, 0);
    EXPECT_TRUE(td::randoms.empty());
}
