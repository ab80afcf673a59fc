// One tick of every actor state: walking, capture, mugging, the fades and their
// lifetimes, patrols, tosses and tornadoes.
#include <cstring>

#include "sim/sim.h"
#include "test_support.h"

namespace {

// The tests put actors into chosen slots by hand, run check_actors one tick at a time and compare
// fields, so any actor a spawner added would disturb the slots and the victims in reach.
class Behaviour : public GameTest {
protected:
    void SetUp() override
    {
        // Has to come before the loop, so that nothing the base class sets up can switch a spawner
        // back on.
        GameTest::SetUp();
        // Nothing but what each test places.
        for (Spawner &s : spawn) s.active = false;
    }
};

// The state is written over a placed walker, so type, look and alpha stay as place_walker left
// them and a test that needs others sets them itself. The reference is to the live slot and can be
// read again after each tick.
Actor &place(int index, int state, float x, float y)
{
    Actor &a = place_walker(index, x, y, 3);
    a.state = state;
    return a;
}

// Moves the home spawner under the thug, so it starts at distance 0 from home. Thugs in one test
// need different homes, or the second call would drag the first one's spawner away.
Actor &place_thug(int index, float x, float y, int home)
{
    Actor &a = place(index, STATE_PROWL, x, y);
    a.type = TYPE_THUG;
    a.thought = 0;
    a.home = home;
    spawn[home].x = x;
    spawn[home].y = y;
    return a;
}

// Ticks until the slot is released, or -1 if it outlives the limit.
int ticks_to_release(int index, int limit)
{
    // Counting from 1 makes the result the number of check_actors calls, the releasing one
    // included. The other slots advance too.
    for (int t = 1; t <= limit; t++) {
        check_actors();
        if (!actors[index].active) return t;
    }
    return -1;
}

}  // namespace

TEST_F(Behaviour, FadesReleaseOnTheirExactTick)
{
    struct Case {
        int state;
        int ticks;
    };
    const Case cases[] = {{STATE_LEAVING, 117}, {STATE_FADING, 117}, {STATE_TOSSED, 117},
                          {STATE_BOLT, 34},     {STATE_TORNADO_END, 67}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        place(5, c.state, 100, 100);
        // The limit of 500 is far above the longest fade of 117, so a slot that is not released
        // gives -1 instead of a hang.
        EXPECT_EQ(ticks_to_release(5, 500), c.ticks);
        EXPECT_EQ(actors[5].timer, 1000);  // kill_actor did the release
    }
}

TEST_F(Behaviour, AlphaStandsAtOneHundredthBeforeTheLastTick)
{
    // The float-stored alpha lands on 0.01 itself here, which is not below it.
    place(5, STATE_BOLT, 0, 0);
    // One tick short of the 34 in the table above. From an alpha of 1, equal steps of 0.03 give 1
    // - 33 * 0.03 = 0.01, so a release at "0.01 or less" would come a tick early.
    for (int t = 0; t < 33; t++) check_actors();
    EXPECT_TRUE(actors[5].active);
    EXPECT_NEAR(actors[5].alpha, 0.01f, 1e-6);
}

TEST_F(Behaviour, WalkerWhoseTimeRunsOutLeavesInTheSameTick)
{
    Actor &a = place(2, STATE_WALK, 100, 100);
    a.vx = 1.5f;
    a.vy = 0;
    a.timer = 1;
    check_actors();
    // The tick that takes the timer from 1 to 0 still moves the walker, 100 + 1.5, and then only
    // switches the state. The first fade step comes a tick later, which is why alpha is still 1.
    EXPECT_EQ(a.x, 101.5f);
    EXPECT_EQ(a.timer, 0);
    EXPECT_EQ(a.state, STATE_LEAVING);
    EXPECT_EQ(a.alpha, 1.0f);
    check_actors();
    EXPECT_EQ(a.x, 103.0f);  // still walking as it fades
    EXPECT_LT(a.alpha, 1.0f);
}

TEST_F(Behaviour, StepAnimationsChangeFrameEvery11And21Ticks)
{
    Actor &walker = place(1, STATE_WALK, 0, 0);
    // Long enough to outlast the 63 ticks, which also keeps the mugger at work, since its prey is
    // this walker and a mugging lasts while the prey's timer is above 0.
    walker.timer = 5000;
    Actor &mugger = place(2, STATE_MUGGING, 0, 0);
    mugger.type = TYPE_THUG;
    mugger.frame = 2;  // a walking pose shows 6 after the first change
    mugger.prey = 1;
    int walker_changes[3] = {0, 0, 0};
    int mugger_changes[3] = {0, 0, 0};
    int wn = 0, mn = 0;
    int wf = walker.frame, mf = mugger.frame;
    for (int t = 1; t <= 63; t++) {
        check_actors();
        // The walker changes more than three times in 63 ticks, so the count check keeps the
        // writes inside the array.
        if (walker.frame != wf && wn < 3) walker_changes[wn++] = t;
        if (mugger.frame != mf && mn < 3) mugger_changes[mn++] = t;
        if (t == 21) EXPECT_EQ(mugger.frame, 6);
        if (t == 42) EXPECT_EQ(mugger.frame, 5);
        wf = walker.frame;
        mf = mugger.frame;
    }
    EXPECT_EQ(walker_changes[0], 11);
    EXPECT_EQ(walker_changes[1], 22);
    EXPECT_EQ(walker_changes[2], 33);
    EXPECT_EQ(mugger_changes[0], 21);
    EXPECT_EQ(mugger_changes[1], 42);
    EXPECT_EQ(mugger_changes[2], 63);
}

TEST_F(Behaviour, CapturedCitizenStandsAndFadesFromFullWhenItsTimeIsUp)
{
    Actor &a = place(3, STATE_CAPTURED, 50, 60);
    // A speed of 2 and frame 7 would show any step or animation: x must still be 50 and the frame
    // 7 after both ticks.
    a.vx = 2;
    a.frame = 7;
    a.timer = 2;
    a.alpha = 0.4f;  // a tossed-then-seized citizen
    check_actors();
    EXPECT_EQ(a.state, STATE_CAPTURED);
    check_actors();
    EXPECT_EQ(a.state, STATE_FADING);
    EXPECT_EQ(a.alpha, 1.0f);
    EXPECT_EQ(a.x, 50.0f);
    EXPECT_EQ(a.frame, 7);
    // A full 117 ticks, as for a fresh fade: the switch puts alpha back to 1 and takes no fade
    // step itself. Starting from 0.4 the fade would be shorter.
    EXPECT_EQ(ticks_to_release(3, 500), 117);
}

TEST_F(Behaviour, MuggingEndsOnThePreySlotsTimerAlone)
{
    struct Case {
        int prey;
        int prey_timer;
        bool released;
    };
    // A prey timer of 0 or below frees the thug. With prey -1 or 768 it goes on mugging and keeps
    // that value, although slot 6 holds a 0 timer then too.
    const Case cases[] = {
        {6, 0, true}, {6, -3, true}, {6, 1, false}, {6, 1000, false},  // 1000: a released slot
        {-1, 0, false}, {768, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prey);
        SCOPED_TRACE(c.prey_timer);
        Actor &thug = place(1, STATE_MUGGING, 0, 0);
        thug.type = TYPE_THUG;
        // A marker value: a mugging thug neither counts its own timer down nor gets a new one on
        // release.
        thug.timer = 77;
        thug.prey = c.prey;
        // Wiping the slot leaves the timer as the one thing a case sets there, so the release
        // cannot hang on the prey's state or type.
        actors[6] = Actor{};
        actors[6].timer = c.prey_timer;  // whatever occupies the slot, even a free one
        check_actors();
        EXPECT_EQ(thug.state, c.released ? STATE_PROWL : STATE_MUGGING);
        EXPECT_EQ(thug.prey, c.released ? -1 : c.prey);
        EXPECT_EQ(thug.timer, 77);
        EXPECT_EQ(thug.x, 0.0f);
    }
}

TEST_F(Behaviour, ThugAtTheEdgeTurnsBackAndStaysPut)
{
    Actor &t = place_thug(4, 1000, 1000, 4);
    // Set after place_thug, so the spawner stays at 1000 while the thug stands away from it.
    t.x = 1239;  // 239 right of its spawner
    t.vx = 1;
    t.vy = 0;
    t.timer = 50;
    // The one draw replaces the old timer of 50. The timer reads 99 at the end of that tick, one
    // less than the draw.
    td::queue_random({100});
    check_actors();
    EXPECT_EQ(t.x, 1239.0f);
    EXPECT_EQ(t.vx, -1.0f);
    EXPECT_EQ(t.timer, 99);
    check_actors();
    EXPECT_EQ(t.x, 1238.0f);
}

TEST_F(Behaviour, ProwlingThugWalksCountsDownAndWandersWhenItsLegEnds)
{
    Actor &t = place_thug(4, 1000, 1000, 4);
    t.vx = 0.5f;
    t.timer = 2;
    check_actors();
    EXPECT_EQ(t.x, 1000.5f);
    EXPECT_EQ(t.timer, 1);
    // The first draw picks the direction, the second the length. The old leg's last step is still
    // walked, 1000.5 to 1001, and the new timer keeps its full 150 in this tick.
    td::queue_random({1, 150});  // down, 150 ticks
    check_actors();
    EXPECT_EQ(t.x, 1001.0f);
    EXPECT_EQ(t.vx, 0.0f);
    EXPECT_EQ(t.vy, 1.0f);
    EXPECT_EQ(t.timer, 150);
}

TEST_F(Behaviour, ThugThatSeizesNeitherMovesNorCountsDown)
{
    Actor &t = place_thug(2, 1000, 1000, 4);
    t.vx = 1;
    t.vy = 1;
    // On a plain prowling tick a timer of 1 would end the leg and pick a new one. It stays 1
    // because seizing takes the place of walking and counting.
    t.timer = 1;
    Actor &v = place(9, STATE_WALK, 990, 1000);
    v.vx = 0;
    const int diff = score_diff;
    check_actors();
    EXPECT_EQ(t.state, STATE_MUGGING);
    EXPECT_EQ(t.prey, 9);
    EXPECT_EQ(t.x, 1000.0f);
    EXPECT_EQ(t.timer, 1);
    EXPECT_EQ(t.vx, -1.0f);  // turned toward the victim
    EXPECT_EQ(t.vy, 1.0f);
    EXPECT_EQ(score_diff, diff - 500);
    EXPECT_EQ(v.state, STATE_CAPTURED);
    EXPECT_EQ(td::randoms.size(), 0u);
}

TEST_F(Behaviour, VictimIsHandledInItsNewStateWhenItsTurnComesLater)
{
    // Thug below the victim: the victim counts down as captured in the same pass.
    place_thug(2, 1000, 1000, 4);
    // Slots are handled in rising order, so slot 9 comes after the thug in slot 2: already
    // captured, it does not walk but still counts 300 down to 299.
    Actor &later = place(9, STATE_WALK, 1005, 1000);
    later.vx = 1;
    later.timer = 300;
    check_actors();
    EXPECT_EQ(later.state, STATE_CAPTURED);
    EXPECT_EQ(later.x, 1005.0f);
    EXPECT_EQ(later.timer, 299);

    // Thug above the victim: the victim already walked in this pass.
    place_thug(20, 2000, 1000, 14);
    // Slot 10 comes before slot 20, so it walks to 1994 and counts to 299 as a walker, and is
    // seized afterwards. From the next tick on it stands still.
    Actor &earlier = place(10, STATE_WALK, 1993, 1000);
    earlier.vx = 1;
    earlier.timer = 300;
    check_actors();
    EXPECT_EQ(earlier.state, STATE_CAPTURED);
    EXPECT_EQ(earlier.x, 1994.0f);
    EXPECT_EQ(earlier.timer, 299);
    check_actors();
    EXPECT_EQ(earlier.x, 1994.0f);
    EXPECT_EQ(earlier.timer, 298);
}

TEST_F(Behaviour, TwoThugsMugOneCitizenAndBothLetGo)
{
    place_thug(1, 1000, 1000, 4);
    place_thug(2, 1030, 1000, 14);
    // The citizen is 15 from either thug. Being captured by the first does not shield it from the
    // second, and each seizure costs 500.
    Actor &v = place(3, STATE_WALK, 1015, 1000);
    v.vx = 0;
    v.timer = 5;
    check_actors();
    EXPECT_EQ(actors[1].prey, 3);
    EXPECT_EQ(actors[2].prey, 3);
    EXPECT_EQ(score_diff, -1000);
    EXPECT_EQ(score_shake, 120);
    EXPECT_EQ(actors[1].vx, 1.0f);
    EXPECT_EQ(actors[2].vx, -1.0f);
    // Timer 5 -> 4 in the tick of capture; the last of it runs out 4 ticks on.
    for (int t = 0; t < 3; t++) check_actors();
    EXPECT_EQ(actors[1].state, STATE_MUGGING);
    EXPECT_EQ(actors[2].state, STATE_MUGGING);
    check_actors();
    // Both thugs sit below the victim, so they see the timer at 0 one tick later.
    EXPECT_EQ(v.state, STATE_FADING);
    EXPECT_EQ(actors[1].state, STATE_MUGGING);
    check_actors();
    EXPECT_EQ(actors[1].state, STATE_PROWL);
    EXPECT_EQ(actors[2].state, STATE_PROWL);
    EXPECT_EQ(actors[1].prey, -1);
}

TEST_F(Behaviour, TossedActorBlinksRisesSpinsAndKeepsItsReducedAlpha)
{
    Actor &a = place(7, STATE_TOSSED, 10, 10);
    a.look = LOOK_FLASH;
    a.spin = 3;
    a.alpha = 0.5f;
    check_actors();
    // The look is FLASH after tick 1, NORMAL after tick 2 and FLASH again after tick 4, while z
    // rises by 1 and the rotation by the spin of 3.
    EXPECT_EQ(a.look, LOOK_FLASH);
    EXPECT_EQ(a.z, 1.0f);
    EXPECT_EQ(a.rotation, 3.0f);
    check_actors();
    EXPECT_EQ(a.look, LOOK_NORMAL);
    EXPECT_EQ(a.x, 10.0f);
    check_actors();
    check_actors();
    EXPECT_EQ(a.look, LOOK_FLASH);
    const int left = ticks_to_release(7, 500);
    EXPECT_GT(left, 0);
    // Four ticks have run already, so the whole life is 4 + left. It falls short of 117 because
    // the toss goes on from the alpha of 0.5.
    EXPECT_LT(4 + left, 117);
}

TEST_F(Behaviour, TornadoTurnsInTheTickItStartsToDissipate)
{
    Actor &a = place(8, STATE_TORNADO, 100, 100);
    a.look = LOOK_TORNADO;
    // Halves and quarters are exact in a float, so the positions can be compared with EXPECT_EQ.
    a.vx = 0.5f;
    a.vy = -0.25f;
    a.spin = 4;
    a.timer = 1;
    a.alpha = 1.0f;
    check_actors();
    EXPECT_EQ(a.state, STATE_TORNADO_END);
    // The tick that ends the tornado's time still moves and turns it; fading waits for the next
    // one.
    EXPECT_EQ(a.rotation, 4.0f);
    EXPECT_EQ(a.x, 100.5f);
    EXPECT_EQ(a.y, 99.75f);
    EXPECT_EQ(a.alpha, 1.0f);
    check_actors();
    EXPECT_EQ(a.rotation, 8.0f);
    EXPECT_EQ(a.x, 101.0f);
    EXPECT_LT(a.alpha, 1.0f);
}

TEST_F(Behaviour, UnusedStatesAndFreeSlotsAreLeftAlone)
{
    for (int state : {0, 8, 9, 13, -1}) {
        Actor &a = place(11, state, 5, 6);
        a.vx = 1;
        a.timer = 1;
        // Below the 0.01 release limit, and with a timer of 1 and a speed of 1, so a fade, a
        // countdown or a step in these states would change the slot.
        a.alpha = 0.001f;
        const Actor before = a;
        check_actors();
        EXPECT_EQ(std::memcmp(&before, &a, sizeof a), 0) << state;
    }
    Actor &idle = place(12, STATE_WALK, 5, 6);
    idle.active = false;
    idle.vx = 1;
    check_actors();
    EXPECT_EQ(idle.x, 5.0f);
}

TEST_F(Behaviour, SlotZeroTakesPartInThePass)
{
    // The cursor search passes over slot 0, but the tick must not, so a loop starting at 1 would
    // fail here.
    Actor &a = place(0, STATE_WALK, 5, 6);
    a.vx = 1;
    check_actors();
    EXPECT_EQ(a.x, 6.0f);
}
