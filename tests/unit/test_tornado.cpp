// The tornado: placing it, its random walk, and what it throws.
#include <string>

#include "powers/powers.h"
#include "test_support.h"

namespace {

constexpr int WICKED = 3;
constexpr int INNOCENT = 1;

class TornadoTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_mode = 2;
    }
    Actor &person(int i, float x, float y, int thought = INNOCENT) { return place_walker(i, x, y, thought); }
    Actor &tornado(int i, float x, float y)
    {
        Actor &a = person(i, x, y, 0);
        a.state = STATE_TORNADO;
        a.look = LOOK_TORNADO;
        a.timer = 600;
        a.spin = 4.0f;
        return a;
    }
    std::string tick()
    {
        testing::internal::CaptureStdout();
        check_tornadoes();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(TornadoTest, WhooshPlacesAStillTornadoWithARandomTurn)
{
    for (int i = 1; i < MAX_ACTORS; i++) {
        // A released slot still shows its last occupant's motion.
        actors[i].vx = 1.5f;
        actors[i].vy = -2.0f;
        actors[i].z = 30.0f;
        actors[i].frame = 3;
        actors[i].type = 4;
    }
    td::queue_random({271});
    whoosh(1200, 333);
    int t = -1;
    for (int i = 0; i < MAX_ACTORS; i++)
        if (actors[i].active && actors[i].look == LOOK_TORNADO) t = i;
    ASSERT_GE(t, 0);
    const Actor &a = actors[t];
    EXPECT_EQ(a.x, 1200.0f);
    EXPECT_EQ(a.y, 333.0f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(a.vx, 0.0f);
    EXPECT_EQ(a.vy, 0.0f);
    EXPECT_EQ(a.alpha, 1.0f);
    EXPECT_EQ(a.rotation, 271.0f);
    EXPECT_EQ(a.spin, 4.0f);
    EXPECT_EQ(a.state, STATE_TORNADO);
    EXPECT_EQ(a.timer, 600);
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.prey, -1);
    EXPECT_EQ(td::sound_slots(), std::vector<int>{2});
    ASSERT_EQ(td::randoms.size(), 1u);
    EXPECT_EQ(td::randoms[0].max, 360);
}

TEST_F(TornadoTest, RandomWalkAddsHundredthsInDoublePrecision)
{
    Actor &t = tornado(1, 2000, 2000);
    // Four ticks: vx gets 4, 4, 3, -2 and vy -4, 0, 1, 4 hundredths.
    td::queue_random({4, -4, 4, 0, 3, 1, -2, 4});
    for (int i = 0; i < 4; i++) tick();
    // Steps in float would leave 0.0900000036 and 0.00999999978.
    EXPECT_EQ(t.vx, 0.0899999961f);
    EXPECT_EQ(t.vy, 0.0100000007f);
    EXPECT_EQ(t.x, 2000.0f);  // moving is the actor pass's job
    EXPECT_EQ(td::randoms[0].min, -4);
    EXPECT_EQ(td::randoms[0].max, 4);
}

TEST_F(TornadoTest, ReachIs49FromEightPixelsUpAndLeft)
{
    // Tornado at (508, 508): the centre is (500, 500).
    struct { float x, y; bool hit; } cases[] = {
        {549.0f, 500.0f, true},    // 49
        {550.0f, 500.0f, false},   // 50
        {500.0f, 451.0f, true},    // 49 upward
        {535.0f, 535.0f, true},    // 49.5 truncates to 49
        {536.0f, 535.0f, false},   // 50.2
        {549.9f, 500.5f, true},    // positions are truncated first
        {550.0f, 508.0f, false},   // 42 from the tornado itself, 50.6 from the centre
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        reset_game();
        tornado(3, 508.0f, 508.0f);
        person(8, c.x, c.y, WICKED);
        td::queue_random({0, 0});
        const std::string out = tick();
        EXPECT_EQ(actors[8].state == STATE_TOSSED, c.hit);
        EXPECT_EQ(out, c.hit ? "2000\n" : "");
    }
}

TEST_F(TornadoTest, ThrowsEverythingNotTossedInIndexOrder)
{
    tornado(2, 508, 508);
    person(1, 500, 500, INNOCENT);                    // walking citizen
    person(5, 510, 490, WICKED).state = STATE_FADING;  // fading still counts
    Actor &thug = person(6, 480, 520, 0);
    thug.type = TYPE_THUG;
    thug.state = STATE_MUGGING;
    thug.prey = 1;
    person(7, 500, 500).state = STATE_TOSSED;          // already on its way up
    person(9, 500, 500).active = false;
    // walk, walk, then per victim: hit sound, spin
    td::queue_random({0, 0, 9, 0, 6, 600, 5, 300});

    const std::string out = tick();

    EXPECT_EQ(out, "-500\n2000\n4000\n");
    EXPECT_EQ(td::sound_slots(), (std::vector<int>{9, 6, 5}));
    EXPECT_EQ(actors[1].spin, -3.0f);
    EXPECT_EQ(actors[5].spin, 3.0f);
    EXPECT_EQ(actors[6].spin, 0.0f);
    for (int i : {1, 5, 6}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actors[i].state, STATE_TOSSED);
        EXPECT_EQ(actors[i].look, LOOK_FLASH);
        EXPECT_EQ(actors[i].frame, 3);
    }
    EXPECT_EQ(actors[6].prey, 1);
    EXPECT_EQ(actors[2].state, STATE_TORNADO);  // never itself
    EXPECT_EQ(actors[9].state, STATE_WALK);
    EXPECT_EQ(kills_bad + kills_good + kills_thug, 3);
}

TEST_F(TornadoTest, ABoltOrAnotherTornadoIsThrownAsAThug)
{
    tornado(3, 1000, 1000);
    Actor &bolt = person(4, 995, 990, 0);
    bolt.look = LOOK_BOLT;
    bolt.state = STATE_BOLT;
    Actor &other = tornado(10, 1030, 1000);
    other.state = STATE_TORNADO_END;
    other.vx = 0.5f;
    // walk of 3, then the bolt's and the other tornado's throws; the thrown
    // tornado is skipped in its own turn, so no walk draws for it
    td::queue_random({1, 1, 5, 0, 5, 0});

    const std::string out = tick();

    EXPECT_EQ(out, "4000\n4000\n");
    EXPECT_EQ(score_diff, 8000);
    EXPECT_EQ(kills_thug, 2);
    EXPECT_EQ(bolt.state, STATE_TOSSED);
    EXPECT_EQ(bolt.frame, 3);
    EXPECT_EQ(other.state, STATE_TOSSED);
    EXPECT_EQ(other.vx, 0.5f);
    EXPECT_EQ(td::randoms.size(), 6u);
    EXPECT_EQ(td::queued_randoms_left(), 0);
}

TEST_F(TornadoTest, ATornadoInSlotZeroNeitherWandersNorThrowsNorIsThrown)
{
    Actor &t0 = tornado(0, 300, 300);
    person(1, 280, 300, WICKED);  // 14 from slot 0's centre, 52 from slot 2's
    tornado(2, 340, 300);         // slot 0 stands 33 from its centre
    td::queue_random({2, 3});

    EXPECT_EQ(tick(), "");

    EXPECT_EQ(t0.state, STATE_TORNADO);
    EXPECT_EQ(t0.vx, 0.0f);
    EXPECT_EQ(t0.vy, 0.0f);
    EXPECT_EQ(actors[1].state, STATE_WALK);
    EXPECT_EQ(actors[2].vx, 0.02f);
    EXPECT_EQ(actors[2].vy, 0.03f);
    EXPECT_EQ(td::randoms.size(), 2u);
}

TEST_F(TornadoTest, TossActorScoresAsATornadoHitAndRefusesTheTossed)
{
    person(12, 0, 0, INNOCENT).state = STATE_CAPTURED;
    person(13, 0, 0, WICKED).state = STATE_TOSSED;
    td::queue_random({7, 450});
    testing::internal::CaptureStdout();
    toss_actor(12);
    toss_actor(13);
    toss_actor(-1);
    toss_actor(768);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-500\n");
    EXPECT_EQ(actors[12].spin, 1.0f);
    EXPECT_EQ(td::sound_slots(), std::vector<int>{7});
    EXPECT_EQ(td::randoms.size(), 2u);
}

}  // namespace
