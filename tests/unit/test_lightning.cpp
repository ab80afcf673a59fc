// The lightning strike and the recharging of both powers.
#include <climits>
#include <string>

#include "powers/powers.h"
#include "test_support.h"

namespace {

// Drives the strike functions and check_recharge() directly, with no frame loop, and reads the
// results from the global actor pool, charges, tick counts and score_diff. A test puts people in
// chosen slots, queues the random draws it wants, strikes, then looks at the actors, the score
// lines printed to stdout and the recorded sounds. Queued draws are used up in call order, so each
// queue has to match the order in which the code asks for them. The recharge tests set the counts
// by hand and step them one call per tick.
constexpr int WICKED = 3;
constexpr int INNOCENT = 1;

class LightningTest : public GameTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so nothing it does to the globals can undo the mode chosen
        // here.
        GameTest::SetUp();
        game_mode = 2;
    }
    // The odd timer value is a marker: a later test checks that it is still 321 after a throw.
    void person(int i, float x, float y, int thought = INNOCENT) { place_walker(i, x, y, thought).timer = 321; }
    // Wherever the pool put it.
    int find_bolt()
    {
        // Returns the first active bolt, so it suits tests with one bolt in the pool; -1 lets the
        // caller stop before indexing actors.
        for (int i = 0; i < MAX_ACTORS; i++)
            if (actors[i].active && actors[i].look == LOOK_BOLT) return i;
        return -1;
    }
    // Strikes the way a full bolt does and returns the score lines, one per victim. zap() goes
    // first, so its facing and pitch draws come before those of the victims. GoogleTest allows one
    // stdout capture at a time, so the caller must not have one open.
    std::string strike(int x, int y)
    {
        testing::internal::CaptureStdout();
        zap(x, y);
        zap_area(x, y);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(LightningTest, BoltIsPlacedWithItsFacingAndAPitchedStrikeSound)
{
    // Facing 1 is stored as vx -1 and facing 0 as 0. The pitch is 0.9 plus a tenth of the draw: 13
    // gives 0.9 + 1.3 = 2.2.
    struct { int facing, pitch_draw; float vx, pitch; } cases[] = {
        {1, 20, -1.0f, 2.9f},
        {0, 0, 0.0f, 0.9f},
        {0, 1, 0.0f, 1.0f},
        {1, 13, -1.0f, 2.2f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pitch_draw);
        reset_game();
        td::queue_random({c.facing, c.pitch_draw});
        zap(640, 410);
        const int b = find_bolt();
        ASSERT_GE(b, 0);
        const Actor &a = actors[b];
        EXPECT_EQ(a.x, 640.0f);
        EXPECT_EQ(a.y, 410.0f);
        EXPECT_EQ(a.z, 0.0f);
        EXPECT_EQ(a.vx, c.vx);
        EXPECT_EQ(a.alpha, 1.0f);
        EXPECT_EQ(a.rotation, 0.0f);
        EXPECT_EQ(a.spin, 0.0f);
        EXPECT_EQ(a.state, STATE_BOLT);
        EXPECT_EQ(a.frame, 0);
        EXPECT_EQ(a.type, 0);
        EXPECT_EQ(a.thought, 0);
        EXPECT_EQ(a.prey, -1);
        ASSERT_EQ(td::sounds.size(), 1u);
        EXPECT_EQ(td::sounds[0].slot, 1);
        EXPECT_EQ(td::sounds[0].pitch, c.pitch);
        // Exactly two draws, from the ranges up to 1 and up to 20; an extra one would shift every
        // value queued after it.
        ASSERT_EQ(td::randoms.size(), 2u);
        EXPECT_EQ(td::randoms[0].max, 1);
        EXPECT_EQ(td::randoms[1].max, 20);
    }
}

TEST_F(LightningTest, ReachIs29FromEightPixelsUpAndLeftOfTheStrike)
{
    // Strike at (508, 508): the centre is (500, 500).
    struct { float x, y; bool hit; } cases[] = {
        {529.0f, 500.0f, true},    // 29
        {530.0f, 500.0f, false},   // 30
        {500.0f, 471.0f, true},    // 29 upward
        {529.9f, 500.9f, true},    // positions are truncated first
        {521.0f, 521.0f, true},    // 29.7 truncates to 29
        {522.0f, 521.0f, false},   // 30.4
        {530.0f, 508.0f, false},   // 22 from the cursor point, 31 from the centre
        {479.0f, 479.0f, true},    // 29.7
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        reset_game();
        // SetUp runs once per test and not per case, so the mode is chosen again after each reset.
        game_mode = 2;
        person(7, c.x, c.y, WICKED);
        const std::string out = strike(508, 508);
        EXPECT_EQ(actors[7].state == STATE_TOSSED, c.hit);
        EXPECT_EQ(out, c.hit ? "1000\n" : "");
    }
}

TEST_F(LightningTest, OnlyPlainPeopleAreStruck)
{
    // Slots 2 to 6 each break one condition for being struck, and all stand where slot 0 does, so
    // distance cannot be what spares them.
    person(2, 500, 500);
    actors[2].look = LOOK_BOLT;
    actors[2].state = STATE_BOLT;
    person(3, 500, 500);
    actors[3].look = LOOK_TORNADO;
    actors[3].state = STATE_TORNADO;
    person(4, 500, 500);
    actors[4].state = STATE_TOSSED;
    actors[4].look = LOOK_FLASH;
    person(5, 500, 500);
    actors[5].state = STATE_TOSSED;  // in the plain phase of its blink
    person(6, 500, 500);
    actors[6].active = false;
    person(0, 500, 500);  // the overflow slot is struck like any other

    // One victim's worth of draws: hit sound 8, then the spin. zap_area() alone takes none for the
    // bolt itself.
    td::queue_random({8, 100});
    testing::internal::CaptureStdout();
    zap_area(508, 508);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-250\n");
    EXPECT_EQ(td::sound_slots(), std::vector<int>{8});
    EXPECT_EQ(actors[0].state, STATE_TOSSED);
    EXPECT_EQ(actors[2].state, STATE_BOLT);
    EXPECT_EQ(actors[3].state, STATE_TORNADO);
    // Still LOOK_NORMAL, so it is the tossed state that spares this one, not the look.
    EXPECT_EQ(actors[5].look, LOOK_NORMAL);
    EXPECT_EQ(actors[6].state, STATE_WALK);
    EXPECT_EQ(score_diff, -250);
}

TEST_F(LightningTest, ThreeVictimsSoundAndScoreInIndexOrderAfterTheStrike)
{
    // Placed out of slot order on purpose: the results must come as 2, 4, 9, whatever the order of
    // placing.
    person(9, 505, 495, INNOCENT);
    person(2, 500, 500, WICKED);
    person(4, 490, 510, 0);       // a thug
    actors[4].type = TYPE_THUG;
    actors[4].prey = 12;
    // facing, pitch, then per victim: hit sound, spin
    td::queue_random({1, 10, 7, 300, 5, 0, 9, 600});

    const std::string out = strike(508, 508);

    EXPECT_EQ(out, "1000\n2000\n-250\n");
    EXPECT_EQ(td::sound_slots(), (std::vector<int>{1, 7, 5, 9}));
    EXPECT_EQ(actors[2].spin, 0.0f);
    EXPECT_EQ(actors[4].spin, -3.0f);
    EXPECT_EQ(actors[9].spin, 3.0f);
    for (int i : {2, 4, 9}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actors[i].state, STATE_TOSSED);
        EXPECT_EQ(actors[i].look, LOOK_FLASH);
        EXPECT_EQ(actors[i].frame, 3);
        EXPECT_EQ(actors[i].timer, 321);  // the throw leaves the rest of the record alone
        EXPECT_EQ(actors[i].alpha, 1.0f);
    }
    EXPECT_EQ(actors[4].prey, 12);
    EXPECT_EQ(actors[9].x, 505.0f);
    // 1000 for the wicked one, 2000 for the thug, less 250 for the innocent.
    EXPECT_EQ(score_diff, 2750);
}

TEST_F(LightningTest, SpinIsAWholeDegreeFromMinusThreeToThree)
{
    // The spin is the draw divided by 100 in whole numbers, less 3: 599 gives 5 - 3 = 2 and 350
    // gives 3 - 3 = 0, not 0.5.
    const int draws[][2] = {{0, -3}, {99, -3}, {100, -2}, {350, 0}, {599, 2}, {600, 3}};
    int i = 1;
    for (const auto &d : draws) {
        person(i, 100.0f * i, 100);
        td::queue_random({6, d[0]});
        testing::internal::CaptureStdout();
        zap_actor(i);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(actors[i].spin, static_cast<float>(d[1])) << d[0];
        i++;
    }
}

TEST_F(LightningTest, StrikingTheTossedOrOutOfRangeDoesNothing)
{
    person(3, 10, 10);
    actors[3].state = STATE_TOSSED;
    actors[3].look = LOOK_NORMAL;
    testing::internal::CaptureStdout();
    zap_actor(3);
    zap_actor(-1);
    zap_actor(768);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(td::sounds.empty());
    // A refused strike must not draw either, or later random results would change.
    EXPECT_TRUE(td::randoms.empty());
    EXPECT_EQ(actors[3].look, LOOK_NORMAL);
}

TEST_F(LightningTest, ChargesComeOnThe61stAnd301stTick)
{
    b_charge = 5;
    t_charge = 3;
    b_ticks = t_ticks = 0;
    // The count goes from 0 to 60 in 60 calls without a charge; the next call finds it full, adds
    // the charge and starts again from 0.
    for (int tick = 1; tick <= 60; tick++) check_recharge();
    EXPECT_EQ(b_charge, 5);
    EXPECT_EQ(b_ticks, 60);
    check_recharge();
    EXPECT_EQ(b_charge, 6);
    EXPECT_EQ(b_ticks, 0);
    // Calls 62 to 300 bring the slower count to 300, so the call after the loop is the 301st.
    for (int tick = 62; tick <= 300; tick++) check_recharge();
    EXPECT_EQ(t_charge, 3);
    check_recharge();
    EXPECT_EQ(t_charge, 4);
    EXPECT_EQ(t_ticks, 0);
}

TEST_F(LightningTest, CountsFreezeAtTheMaximumAndResumeWhereTheyStood)
{
    b_charge = 6;
    t_charge = 4;
    b_ticks = 17;
    t_ticks = 250;
    for (int tick = 0; tick < 1000; tick++) check_recharge();
    EXPECT_EQ(b_charge, 6);
    EXPECT_EQ(t_charge, 4);
    EXPECT_EQ(b_ticks, 17);
    EXPECT_EQ(t_ticks, 250);

    b_charge -= 1;
    t_charge -= 1;
    // 17 + 43 = 60 fills the first count, and the 44th call turns it into a charge.
    for (int tick = 0; tick < 43; tick++) check_recharge();
    EXPECT_EQ(b_charge, 5);
    check_recharge();
    EXPECT_EQ(b_charge, 6);
    // Six more calls make 50 in all, so the slower count stands at 250 + 50 = 300 and the 51st
    // call pays out.
    for (int tick = 44; tick < 50; tick++) check_recharge();
    EXPECT_EQ(t_charge, 3);
    check_recharge();
    EXPECT_EQ(t_charge, 4);
}

TEST_F(LightningTest, ACountAtINT_MAXRechargesInsteadOfWrapping)
{
    b_charge = 5;
    t_charge = 3;
    // The limit has to be tested before the count is raised, since adding 1 to INT_MAX is
    // undefined for a signed int.
    b_ticks = t_ticks = INT_MAX;
    check_recharge();
    EXPECT_EQ(b_charge, 6);
    EXPECT_EQ(t_charge, 4);
    EXPECT_EQ(b_ticks, 0);
    EXPECT_EQ(t_ticks, 0);
}

TEST_F(LightningTest, RoundResetRefillsChargesButKeepsTheCounts)
{
    b_charge = 0;
    t_charge = 0;
    b_ticks = 33;
    t_ticks = 123;
    init_game_variables();
    // A new round starts with 4 and 2, below the maxima of 6 and 4, so the kept counts go on
    // running at once.
    EXPECT_EQ(b_charge, 4);
    EXPECT_EQ(t_charge, 2);
    EXPECT_EQ(b_ticks, 33);
    EXPECT_EQ(t_ticks, 123);
}

}  // namespace
