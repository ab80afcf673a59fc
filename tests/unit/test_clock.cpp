// The round clock: its length, its last ticks, the sixteen beeps and standing
// still outside play.
#include "test_support.h"

#include <vector>

namespace {

// Puts the tests in mode 2, where the clock runs; the last one sets the other modes itself.
class ClockTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_mode = 2;
    }
};

}  // namespace

TEST_F(ClockTest, FirstTickShowsFourMinutes)
{
    check_time();
    // The time is worked out before the tick is taken off: 14400 / 3600 gives 4:00, and then 14399
    // is stored.
    EXPECT_EQ(clock_min, 4);
    EXPECT_EQ(clock_sec, 0);
    EXPECT_EQ(clock_sub, 0);
    EXPECT_EQ(game_ticks, 14399);
}

TEST_F(ClockTest, RoundTakesOneTickMoreThanItsTicksAndEndsOnTheLast)
{
    // The last of these calls starts from 1, shows it and leaves 0. One more call is needed to
    // show 0:00 and end the round, without going below 0.
    for (int i = 0; i < 14400; i++) check_time();
    EXPECT_EQ(game_ticks, 0);
    EXPECT_EQ(clock_min, 0);
    EXPECT_EQ(clock_sec, 0);
    EXPECT_EQ(clock_sub, 1);
    EXPECT_EQ(game_over, 0);

    check_time();
    EXPECT_EQ(clock_min, 0);
    EXPECT_EQ(clock_sec, 0);
    EXPECT_EQ(clock_sub, 0);
    EXPECT_EQ(game_over, 1);
    EXPECT_EQ(game_ticks, 0);
}

TEST_F(ClockTest, BeepsOncePerLastSecondOnItsFirstTick)
{
    std::vector<int> beep_ticks;
    while (game_over == 0) {
        const int before = game_ticks;
        const size_t sounds = td::sounds.size();
        check_time();
        if (td::sounds.size() > sounds) beep_ticks.push_back(before);
    }
    std::vector<int> expected;
    // 959 is 15 * 60 + 59, the first tick of second 15, and 59 is the first of second 0: sixteen
    // beeps.
    for (int t = 959; t >= 59; t -= 60) expected.push_back(t);
    EXPECT_EQ(beep_ticks, expected);
    EXPECT_EQ(td::sound_slots(), std::vector<int>(16, 3));
}

TEST_F(ClockTest, ASecondAlreadyBeepedStaysQuiet)
{
    game_ticks = 959;
    check_time();
    game_ticks = 959;
    check_time();
    EXPECT_EQ(td::sound_slots(), std::vector<int>{3});
}

TEST_F(ClockTest, StandsStillOnTheTitleAndTheTutorial)
{
    for (int mode : {0, 1}) {
        game_mode = mode;
        // 500 ticks would read 0:08 and 20, unlike the 7 and 9 set here, and lie within the
        // beeping seconds.
        game_ticks = 500;
        clock_min = 7;
        clock_sec = 8;
        clock_sub = 9;
        for (int i = 0; i < 100; i++) check_time();
        EXPECT_EQ(game_ticks, 500) << "mode " << mode;
        EXPECT_EQ(clock_min, 7);
        EXPECT_EQ(clock_sec, 8);
        EXPECT_EQ(clock_sub, 9);
        EXPECT_TRUE(td::sounds.empty());
        EXPECT_EQ(game_over, 0);
    }
}
