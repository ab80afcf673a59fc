// The actor pool: slot hand-out, creation of people with their random draws,
// release, the timed state changes, populations and quadrants.
#include <cstring>
#include <utility>
#include <vector>

#include "sim/sim.h"
#include "test_support.h"

namespace {

// Checks the actor pool by calling its functions and then reading the global actors array. Tests
// that spawn first queue the numbers the random source will hand out and compare the new actor
// with them, so a queue must follow the order in which spawn_actor draws. Slots 1 to 767 are
// handed out lowest first; slot 0 takes whatever no longer fits. The tests count on starting with
// an empty pool.
class ActorPool : public GameTest {};

// Both ends are included, and only the active flag is set.
void occupy(int first, int last)
{
    for (int i = first; i <= last; i++) actors[i].active = true;
}

int active_count()
{
    int n = 0;
    for (const Actor &a : actors) n += a.active ? 1 : 0;
    return n;
}

// Gives the bounds of each recorded draw in the order made, not the numbers returned, so a test
// can pin down which draws took place.
std::vector<std::pair<int, int>> ranges_drawn()
{
    std::vector<std::pair<int, int>> out;
    for (const td::RandomDraw &r : td::randoms) out.push_back({r.min, r.max});
    return out;
}

using Ranges = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(ActorPool, HandsOutTheLowestFreeSlotAndSlotZeroOnlyWhenFull)
{
    EXPECT_EQ(get_free_actor(), 1);
    occupy(1, 767);
    actors[300].active = false;
    EXPECT_EQ(get_free_actor(), 300);  // slot 0 is free too, but never searched
    actors[300].active = true;
    EXPECT_EQ(get_free_actor(), 0);
}

TEST_F(ActorPool, CitizenTakesItsDrawsInOrder)
{
    // In order: timer, thought, horizontal speed in hundredths, vertical speed, and the chance of
    // a high value target. 150 / 100 times a direction of -1 gives the vx of -1.5.
    td::queue_random({777, 42, 150, 2, 0});
    spawn_actor(1, 300, 400, -1.0f, 0.0f, 7, false);

    EXPECT_EQ(ranges_drawn(), (Ranges{{500, 1200}, {1, 122}, {50, 200}, {1, 2}, {0, 1000}}));
    const Actor &a = actors[1];
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.state, STATE_WALK);
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.timer, 777);
    EXPECT_EQ(a.thought, 42);
    EXPECT_FLOAT_EQ(a.vx, -1.5f);
    EXPECT_EQ(a.vy, 0.0f);  // 2 x a zero direction
    EXPECT_EQ(a.x, 300.0f);
    EXPECT_EQ(a.y, 400.0f);
    EXPECT_EQ(a.home, 7);
    EXPECT_EQ(a.frame, 1);
    EXPECT_EQ(a.prey, -1);
    EXPECT_EQ(a.alpha, 1.0f);
    EXPECT_EQ(bulletin.message, 5);  // no announcement
}

TEST_F(ActorPool, SpeedIsComputedInDoubleAndStoredAsFloat)
{
    // Five numbers for each actor. The second has direction (0, -1), so its 77 is multiplied away
    // and its 2 gives a vy of -2.
    td::queue_random({500, 1, 133, 1, 0, 500, 1, 77, 2, 0});
    spawn_actor(0, 0, 0, 1.0f, 0.0f, 1, false);
    spawn_actor(0, 0, 0, 0.0f, -1.0f, 1, false);
    EXPECT_EQ(actors[1].vx, static_cast<float>(133 / 100.0));
    EXPECT_EQ(actors[2].vx, 0.0f);
    EXPECT_EQ(actors[2].vy, -2.0f);
}

TEST_F(ActorPool, HighValueTargetIsAnnouncedForItsQuadrant)
{
    game_mode = 2;  // the ticker ignores announcements on the title screen
    td::queue_random({900, 99, 120, 1, 2});
    // (1600, 2000) is the first point of quadrant 3, and the last draw of 2 turns this citizen
    // into a target.
    spawn_actor(2, 1600, 2000, 0.0f, 1.0f, 25, false);

    const Actor &a = actors[1];
    EXPECT_EQ(a.type, TYPE_HVT);
    EXPECT_EQ(a.state, STATE_WALK);
    EXPECT_EQ(a.thought, 99);
    EXPECT_EQ(a.timer, 900);
    EXPECT_EQ(bulletin.message, 13);
    EXPECT_EQ(bulletin.ticks, 600);
    EXPECT_EQ(bulletin.color.r, 255);
    EXPECT_EQ(bulletin.color.g, 255);
    EXPECT_EQ(bulletin.color.b, 0);
}

TEST_F(ActorPool, ThugHalvesItsTimerAndDrawsNoTargetChance)
{
    // 501 / 2 is 250 in whole numbers. The 60 is drawn but not kept, as a thug's thought stays 0;
    // it must still be queued or the later draws would shift.
    td::queue_random({501, 60, 100, 1, 0});
    spawn_actor(TYPE_THUG, 579, 1220, 1.0f, 0.0f, 4, false);

    EXPECT_EQ(ranges_drawn(), (Ranges{{500, 1200}, {1, 122}, {50, 200}, {1, 2}, {0, 10}}));
    const Actor &a = actors[1];
    EXPECT_EQ(a.timer, 250);
    EXPECT_EQ(a.thought, 0);
    EXPECT_EQ(a.state, STATE_PROWL);
    EXPECT_EQ(a.type, TYPE_THUG);
    EXPECT_TRUE(a.active);
}

TEST_F(ActorPool, RiotReusesTheTriggeringSlotAndLeavesTenThugs)
{
    game_mode = 2;
    occupy(1, 4);
    actors[7].active = true;  // a gap at 5 and 6, then one taken
    // The triggering thug, then per rioter: direction y, direction x, and its own four draws.
    std::vector<int> q = {800, 5, 100, 1, 1};
    for (int n = 0; n < 10; n++) {
        // For n = 5 this queues direction y 1, direction x 0 and a timer of 505, which is halved
        // to 252. There is no riot chance among a rioter's numbers.
        q.insert(q.end(), {n % 3 - 1, (n / 3) % 3 - 1, 500 + n, 1, 100, 1});
    }
    td::queue_random(q);
    spawn_actor(TYPE_THUG, 2147, 1220, 1.0f, 0.0f, 14, false);

    EXPECT_EQ(td::queued_randoms_left(), 0);
    // Slot 5 first held the triggering thug; the first rioter takes it over, and slot 7 is skipped
    // as taken.
    const std::vector<int> expected_slots = {5, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int n = 0; n < 10; n++) {
        const Actor &a = actors[expected_slots[n]];
        SCOPED_TRACE(n);
        EXPECT_TRUE(a.active);
        EXPECT_EQ(a.type, TYPE_THUG);
        EXPECT_EQ(a.home, 14);
        EXPECT_EQ(a.timer, (500 + n) / 2);
        EXPECT_EQ(a.vy, static_cast<float>(n % 3 - 1));
        EXPECT_EQ(a.vx, static_cast<float>((n / 3) % 3 - 1));
    }
    // Five slots were taken beforehand. A trigger that kept a slot of its own would make this 16.
    EXPECT_EQ(active_count(), 5 + 10);
    EXPECT_EQ(get_population(14), 10);
    EXPECT_EQ(bulletin.message, 16);
    EXPECT_EQ(bulletin.color.r, 242);
    EXPECT_EQ(bulletin.color.g, 103);
    EXPECT_EQ(bulletin.color.b, 119);
    // Only the triggering thug drew a riot chance.
    int riot_draws = 0;
    for (const td::RandomDraw &r : td::randoms) riot_draws += (r.min == 0 && r.max == 10) ? 1 : 0;
    EXPECT_EQ(riot_draws, 1);
}

TEST_F(ActorPool, FullPoolOverwritesSlotZeroEachTime)
{
    occupy(1, 767);
    // A different x in each slot makes a write to the wrong one show up in the comparison at the
    // end.
    for (int i = 1; i < MAX_ACTORS; i++) actors[i].x = static_cast<float>(i);
    Actor before[MAX_ACTORS];
    std::memcpy(before, actors, sizeof before);

    td::queue_random({600, 10, 100, 1, 0, 700, 20, 200, 2, 0});
    spawn_actor(0, 11, 12, 1.0f, 0.0f, 1, false);
    EXPECT_TRUE(actors[0].active);
    EXPECT_EQ(actors[0].thought, 10);
    spawn_actor(2, 21, 22, 0.0f, 1.0f, 5, false);
    EXPECT_EQ(actors[0].thought, 20);
    EXPECT_EQ(actors[0].x, 21.0f);
    EXPECT_EQ(actors[0].home, 5);
    EXPECT_EQ(std::memcmp(&before[1], &actors[1], sizeof(Actor) * 767), 0);
}

TEST_F(ActorPool, KillLeavesTheLastOccupantsPlaceAndLooks)
{
    Actor &a = actors[9];
    // The values follow the order of Actor's members, so a reordered struct needs this line
    // reordered too.
    a = Actor{10, 20, 5, 1, 2, 0.3f, 45, 3, STATE_TOSSED, LOOK_FLASH, 4, 1, 17, 3, 4, 0, 12, true};
    kill_actor(9);
    EXPECT_FALSE(a.active);
    EXPECT_EQ(a.state, STATE_FREE);
    EXPECT_EQ(a.timer, 1000);
    EXPECT_EQ(a.prey, -1);
    EXPECT_EQ(a.alpha, 1.0f);
    EXPECT_EQ(a.look, 0);
    EXPECT_EQ(a.home, 0);
    EXPECT_EQ(a.vx, 0.0f);
    EXPECT_EQ(a.spin, 0.0f);
    EXPECT_EQ(a.rotation, 0.0f);
    EXPECT_EQ(a.x, 10.0f);
    EXPECT_EQ(a.y, 20.0f);
    EXPECT_EQ(a.z, 5.0f);
    EXPECT_EQ(a.frame, 3);
    EXPECT_EQ(a.type, 4);
}

TEST_F(ActorPool, OutOfRangeIndicesChangeNothing)
{
    // Both end slots are in use, so an index clamped to the nearest one would show as a change.
    actors[0].active = true;
    actors[767].active = true;
    Actor before[MAX_ACTORS];
    std::memcpy(before, actors, sizeof before);
    for (int bad : {-1, 768, -100000}) {
        kill_actor(bad);
        change_actor_state(bad, STATE_LEAVING);
    }
    EXPECT_EQ(std::memcmp(before, actors, sizeof before), 0);
}

TEST_F(ActorPool, OnlyTheThreeFadingStatesAreEntered)
{
    struct Case {
        int new_state;
        bool taken;
    };
    const Case cases[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false},
                          {7, false}, {10, false}, {11, false}, {12, true}, {0, false}, {99, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.new_state);
        // A fresh actor keeps one accepted change from leaking into the next case. A refused
        // change must leave state 8 and alpha 0.25 alone; the timer of -2 must survive either way.
        actors[3] = Actor{};
        actors[3].active = true;
        actors[3].state = 8;
        actors[3].alpha = 0.25f;
        actors[3].timer = -2;
        change_actor_state(3, c.new_state);
        EXPECT_EQ(actors[3].state, c.taken ? c.new_state : 8);
        EXPECT_EQ(actors[3].alpha, c.taken ? 1.0f : 0.25f);
        EXPECT_EQ(actors[3].timer, -2);
    }
}

TEST_F(ActorPool, PopulationCountsActiveSlotsAboveZero)
{
    actors[0] = Actor{};
    actors[0].active = true;
    actors[0].home = 4;
    actors[1].active = true;
    actors[1].home = 4;
    actors[1].state = STATE_TOSSED;
    actors[2].home = 4;  // free
    actors[767].active = true;
    actors[767].home = 4;
    actors[500].active = true;
    actors[500].home = 14;
    // Slots 1 and 767 count; slot 0 does not though it is active, nor does slot 2, which is free.
    EXPECT_EQ(get_population(4), 2);
    EXPECT_EQ(get_population(14), 1);
    EXPECT_EQ(get_population(24), 0);
}

TEST(Quadrant, SplitsAt1600And2000)
{
    struct Case {
        int x, y, quadrant;
    };
    // The quadrant is 1 for x from 1600 on, plus 2 for y from 2000 on; negative and very large
    // coordinates follow the same rule.
    const Case cases[] = {{1599, 1999, 0}, {1600, 1999, 1}, {1599, 2000, 2}, {1600, 2000, 3},
                          {-500, -500, 0}, {5000, 100, 1}, {0, 9000, 2},     {9000, 9000, 3}};
    for (const Case &c : cases) EXPECT_EQ(get_quadrant(c.x, c.y), c.quadrant) << c.x << "," << c.y;
}
