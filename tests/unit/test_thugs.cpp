// Thug decisions: who is prey, the seizure, the patrol square and new legs.
#include <cstring>

#include "sim/sim.h"
#include "test_support.h"

namespace {

class Thugs : public GameTest {};

// A walker that qualifies as prey: the timer must be above 0, since a citizen whose time is up is
// passed over.
Actor &citizen(int index, float x, float y)
{
    Actor &a = place_walker(index, x, y, 9);
    a.type = 1;
    a.timer = 300;
    return a;
}

// Starts as a citizen and overrides what makes it a thug. home is an index into spawn, whose entry
// is the centre of the patrol square.
Actor &thug(int index, float x, float y)
{
    Actor &a = citizen(index, x, y);
    a.state = STATE_PROWL;
    a.type = TYPE_THUG;
    a.thought = 0;
    a.home = 4;
    return a;
}

}  // namespace

TEST_F(Thugs, LowerSlotWinsOverANearerOne)
{
    // Slot 300 is 1 away and slot 200 nearly 20, yet 200 is returned: the slot number decides, not
    // the distance.
    thug(100, 1000, 1000);
    citizen(300, 1001, 1000);
    citizen(200, 1014, 1014);  // 19.79 truncates to 19: in reach
    EXPECT_EQ(thug_prey_check(100), 200);
}

TEST_F(Thugs, WhoQualifiesAsPrey)
{
    struct Case {
        const char *what;
        int slot;
        float dx, dy;
        int look, type, timer;
        bool active;
        bool prey;
    };
    // Reach means a distance below 20 between truncated positions. In the 19.6 row the thug's
    // 1000.5 becomes 1000 and the victim's 1020.1 becomes 1020, so they count as 20 apart.
    const Case cases[] = {
        {"walker at 19", 5, 19, 0, 0, 1, 300, true, true},
        {"walker at 20", 5, 20, 0, 0, 1, 300, true, false},
        {"diagonal 19.9", 5, -14, 14, 0, 1, 300, true, true},
        {"diagonal 20.5", 5, 15, -14, 0, 1, 300, true, false},
        {"positions truncated first", 5, 19.6f, 0, 0, 1, 300, true, false},  // 19.6 apart, 20 as ints
        {"high-value target", 5, 3, 3, 0, TYPE_HVT, 300, true, true},
        {"another thug", 5, 3, 3, 0, TYPE_THUG, 300, true, false},
        {"blinking flash", 5, 3, 3, LOOK_FLASH, 1, 300, true, false},
        {"bolt", 5, 3, 3, LOOK_BOLT, 0, 300, true, false},
        {"time up", 5, 3, 3, 0, 1, 0, true, false},
        {"free slot", 5, 3, 3, 0, 1, 300, false, false},
        {"slot 0", 0, 3, 3, 0, 1, 300, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new reset for each row, so that a victim placed by an earlier one cannot be found
        // instead.
        reset_game();
        thug(100, 1000.5f, 1000.5f);
        Actor &v = citizen(c.slot, 1000.5f + c.dx, 1000.5f + c.dy);
        v.look = c.look;
        v.type = c.type;
        v.timer = c.timer;
        v.active = c.active;
        EXPECT_EQ(thug_prey_check(100), c.prey ? c.slot : -1);
    }
}

TEST_F(Thugs, PositionsTruncateTowardZeroAcrossTheOrigin)
{
    struct Case {
        float thug_x, victim_x;
        bool prey;
    };
    // Truncation toward zero turns -0.5 into 0 and 19.9 into 19: 19 apart and in reach, though the
    // real gap is 20.4. Rounding down would give -1 and 19, which is 20 and out of reach. The two
    // y values, -0.5 and 0.5, both become 0 and add nothing.
    const Case cases[] = {
        {-0.5f, 19.9f, true},   {-0.5f, 20.0f, false},  {-0.5f, -19.9f, true}, {-0.5f, -20.0f, false},
        {-19.5f, 0.9f, true},   {-19.5f, 1.0f, false},  {-19.5f, -38.9f, true}, {-19.5f, -39.0f, false},
        {19.5f, -0.9f, true},   {19.5f, -1.0f, false},
    };
    for (const Case &c : cases) {
        thug(100, c.thug_x, -0.5f);
        citizen(5, c.victim_x, 0.5f);
        EXPECT_EQ(thug_prey_check(100), c.prey ? 5 : -1) << c.thug_x << " to " << c.victim_x;
    }
}

TEST_F(Thugs, CapturedCitizenIsStillPreyAndNeverTheThugItself)
{
    Actor &held = citizen(5, 1000, 1010);
    held.state = STATE_CAPTURED;
    held.frame = 7;
    thug(6, 1000, 1000);
    EXPECT_EQ(thug_prey_check(6), 5);
    // A thug that somehow is not of type 4 still skips itself.
    actors[6].type = 1;
    // With the captive gone, the thug's own slot is the one candidate placed here, and its type no
    // longer rules it out, so -1 shows that the index itself is skipped.
    held.active = false;
    EXPECT_EQ(thug_prey_check(6), -1);
    EXPECT_EQ(thug_prey_check(-1), -1);
    EXPECT_EQ(thug_prey_check(768), -1);
}

TEST_F(Thugs, LockOnCostsTheScoreAndHoldsTheVictim)
{
    struct Case {
        float victim_x;
        float old_vx;
        float new_vx;
    };
    // The thug turns toward the victim along x: -1 becomes 1 for a victim to the right, 1 becomes
    // -1 for one to the left, and at equal x the speed stays. vy is left alone in each case.
    const Case cases[] = {{1010, -1, 1}, {990, 1, -1}, {1000, 0.5f, 0.5f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.victim_x);
        reset_game();
        Actor &t = thug(1, 1000, 1000);
        t.vx = c.old_vx;
        t.vy = -1;
        Actor &v = citizen(2, c.victim_x, 1005);
        v.z = 7;
        v.alpha = 0.6f;
        v.look = LOOK_NORMAL;
        v.timer = 123;
        // Starting values other than 0 show that the lock-on adds to them: 40 - 500 = -460 and 3 +
        // 60 = 63.
        score_diff = 40;
        score_shake = 3;
        thug_lock_on(1, 2);
        EXPECT_EQ(t.vx, c.new_vx);
        EXPECT_EQ(t.vy, -1.0f);
        EXPECT_EQ(t.prey, 2);
        EXPECT_EQ(score_diff, -460);
        EXPECT_EQ(score_shake, 63);
        EXPECT_EQ(v.state, STATE_CAPTURED);
        EXPECT_EQ(v.frame, 7);
        EXPECT_EQ(v.timer, 123);
        EXPECT_EQ(v.z, 7.0f);
        EXPECT_EQ(v.alpha, 0.6f);
    }
}

TEST_F(Thugs, LockOnWithABadIndexChangesNothing)
{
    thug(1, 1000, 1000);
    citizen(2, 1010, 1000);
    Actor before[MAX_ACTORS];
    std::memcpy(before, actors, sizeof before);
    // One index is bad on either side, then both, so a valid thug must not be changed before the
    // victim's index has been checked.
    for (auto pair : {std::make_pair(-1, 2), std::make_pair(1, 768), std::make_pair(768, -1)}) {
        thug_lock_on(pair.first, pair.second);
    }
    EXPECT_EQ(std::memcmp(before, actors, sizeof before), 0);
    EXPECT_EQ(score_diff, 0);
    EXPECT_EQ(score_shake, 0);
}

TEST_F(Thugs, PatrolSquareIsOpenAtHalfWidth240)
{
    spawn[4].x = 1000;
    spawn[4].y = 2000;
    struct Case {
        float dx, dy, vx, vy;
        int result;
    };
    // The check looks one step ahead: 239 + 1 reaches 240 and gives 1, while 238 + 1 = 239 gives
    // 0. Heading back inward from 239 also gives 0, so a thug near the edge can return. Standing
    // still at 239.5 is inside.
    const Case cases[] = {
        {239, 0, 1, 0, 1},    {238, 0, 1, 0, 0},   {239, 0, -1, 0, 0},  {-239, 0, -1, 0, 1},
        {0, 239, 0, 1, 1},    {0, -239, 0, -1, 1}, {0, -238, 0, -1, 0}, {238.5f, 0, 1.5f, 0, 1},
        {239.5f, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Actor &t = thug(9, 1000 + c.dx, 2000 + c.dy);
        t.vx = c.vx;
        t.vy = c.vy;
        EXPECT_EQ(thug_range_check(9), c.result) << c.dx << "," << c.dy << " moving " << c.vx << "," << c.vy;
    }
    // Slot 9 still stands motionless at the centre from the last row, which gave 0, so the 1 here
    // comes from the bad home alone.
    for (int bad_home : {-1, 64}) {
        actors[9].home = bad_home;
        EXPECT_EQ(thug_range_check(9), 1);
    }
    EXPECT_EQ(thug_range_check(-1), 1);
    EXPECT_EQ(thug_range_check(768), 1);
}

TEST_F(Thugs, WanderPicksAnAxisAndALegLength)
{
    struct Case {
        int r;
        float vx, vy;
    };
    const Case cases[] = {{0, 0, -1}, {1, 0, 1}, {2, -1, 0}, {3, 1, 0}};
    for (const Case &c : cases) {
        Actor &t = thug(3, 0, 0);
        // Neither speed is a value the function sets, so the expected 0 on the other axis proves
        // that both are written.
        t.vx = 1.75f;
        t.vy = 1.75f;
        // The first number picks the direction, the second the leg length in ticks; the order of
        // the two draws matters.
        td::queue_random({c.r, 100 + c.r});
        thug_wander(3);
        EXPECT_EQ(t.vx, c.vx) << c.r;
        EXPECT_EQ(t.vy, c.vy) << c.r;
        EXPECT_EQ(t.timer, 100 + c.r);
    }
    EXPECT_EQ(td::randoms.back().min, 100);
    EXPECT_EQ(td::randoms.back().max, 200);
}

TEST_F(Thugs, WanderWithABadIndexStillDrawsTheDirection)
{
    Actor before[MAX_ACTORS];
    std::memcpy(before, actors, sizeof before);
    // A single draw is expected: the direction is taken before the index is refused, the leg
    // length is not. Moving the index check ahead of the draw would shift the random numbers that
    // follow.
    thug_wander(768);
    ASSERT_EQ(td::randoms.size(), 1u);
    EXPECT_EQ(td::randoms[0].min, 0);
    EXPECT_EQ(td::randoms[0].max, 3);
    EXPECT_EQ(std::memcmp(before, actors, sizeof before), 0);
}
