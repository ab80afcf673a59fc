// Judging hits and the running score counter.
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Thought indices for the victims: a thought whose value is 1 earns points, one whose value is 0
// costs them and lengthens the run of innocents.
constexpr int WICKED = 3;    // emoji_value[3] == 1
constexpr int INNOCENT = 1;  // emoji_value[1] == 0

// Splits captured stdout on whitespace and keeps the numbers in printing order. Reading stops at
// the first text that is not an int, so stray text cuts the list short there.
std::vector<int> printed(const std::string &out)
{
    std::vector<int> v;
    std::istringstream in(out);
    int n;
    while (in >> n) v.push_back(n);
    return v;
}

// The taunt is recognised by its range, 7 to 8, in the log of random draws. The count is
// cumulative, so a test that wants "once" checks it again after further hits.
int taunt_draws()
{
    int n = 0;
    for (const td::RandomDraw &r : td::randoms)
        if (r.min == 7 && r.max == 8) n++;
    return n;
}

class ScoringTest : public GameTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that whatever it sets up, game_mode is 2 when a test
        // body starts.
        GameTest::SetUp();
        game_mode = 2;
    }
    // Puts a tossed actor in a chosen slot, so that score_hit can be given a known index. Only
    // these four fields are written; the rest of the slot keeps what it held.
    void victim(int index, int thought, int type)
    {
        actors[index].active = true;
        actors[index].state = STATE_TOSSED;
        actors[index].thought = thought;
        actors[index].type = type;
    }
};

// One hit: what goes in, then the points and run length expected, and the one kill counter that
// must rise. Weapon 0 is the strike and 1 the tornado; derps is the number of innocents hit in a
// row.
struct HitCase {
    const char *name;
    int weapon, thought, type, derps_before;
    int points, derps_after;
    int *counter;
};

TEST_F(ScoringTest, EachHitIsJudgedByThoughtKindWeaponAndRun)
{
    // The tornado pays or costs double. From the third innocent in a row the strike's cost fits
    // 250 * (1 + 0.375 * n), cut toward zero: n=3 gives 531.25, hence -531. At n=3 a TYPE_HVT
    // costs 750 more, 1281.25 in all.
    const HitCase cases[] = {
        {"thug strike", 0, 0, TYPE_THUG, 2, 2000, 0, &kills_thug},
        {"thug tornado", 1, 0, TYPE_THUG, 0, 4000, 0, &kills_thug},
        {"wicked strike", 0, WICKED, TYPE_CITIZEN_B, 4, 1000, 0, &kills_good},
        {"wicked tornado", 1, WICKED, TYPE_CITIZEN_A, 0, 2000, 0, &kills_good},
        {"wicked hvt strike", 0, WICKED, TYPE_HVT, 0, 4000, 0, &kills_hvt},
        {"wicked hvt tornado", 1, WICKED, TYPE_HVT, 0, 8000, 0, &kills_hvt},
        {"innocent n=1", 0, INNOCENT, TYPE_CITIZEN_A, 0, -250, 1, &kills_bad},
        {"innocent n=2", 0, INNOCENT, TYPE_CITIZEN_A, 1, -250, 2, &kills_bad},
        {"innocent n=3", 0, INNOCENT, TYPE_CITIZEN_C, 2, -531, 3, &kills_bad},
        {"innocent n=5 truncates 718.75", 0, INNOCENT, TYPE_CITIZEN_A, 4, -718, 5, &kills_bad},
        {"innocent tornado n=1", 1, INNOCENT, TYPE_CITIZEN_A, 0, -500, 1, &kills_bad},
        {"innocent tornado n=3", 1, INNOCENT, TYPE_CITIZEN_A, 2, -1062, 3, &kills_bad},
        {"innocent hvt n=2 pays plain", 0, INNOCENT, TYPE_HVT, 1, -250, 2, &kills_bad},
        {"innocent hvt n=3", 0, INNOCENT, TYPE_HVT, 2, -1281, 3, &kills_bad},
        {"innocent hvt tornado n=3", 1, INNOCENT, TYPE_HVT, 2, -2562, 3, &kills_bad},
        {"unknown weapon", 7, WICKED, TYPE_CITIZEN_A, 0, 0, 0, &kills_good},
    };
    for (const HitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh counters, or the sum of the four kill counters below would include
        // earlier cases. The mode is set again after the reset.
        reset_game();
        game_mode = 2;
        victim(9, c.thought, c.type);
        score_derps = c.derps_before;
        const int counter_before = *c.counter;

        testing::internal::CaptureStdout();
        score_hit(c.weapon, 9);
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_EQ(out, std::to_string(c.points) + "\n");
        EXPECT_EQ(score_diff, c.points);
        EXPECT_EQ(score_derps, c.derps_after);
        EXPECT_EQ(*c.counter, counter_before + 1);
        // Catches a hit that is booked under a second counter too, which the check on c.counter
        // alone would miss.
        EXPECT_EQ(kills_good + kills_bad + kills_hvt + kills_thug, 1);
        EXPECT_EQ(score_shake, c.points < 0 ? 60 : 0);
        // A hit only changes the pending score_diff; score itself moves when check_score runs.
        EXPECT_EQ(score, 0);
    }
}

// With a run of 30000001 the cost would be about 2.8 billion, past the 2147483648 that INT_MIN can
// hold. At 1000 it is 250 * 376 = 94000, so the limit plays no part there.
TEST_F(ScoringTest, ARunAndItsPointsStopAtTheIntLimitsInsteadOfWrapping)
{
    // The run is carried across rounds; however long it grows, nothing wraps round
    // to a reward, and a penalty past what an int holds costs INT_MIN.
    const struct {
        const char *name;
        int derps_before, diff_before, thought, type;
        // What is printed is the hit's own points, while diff_after is the pending sum after its
        // limit. With INT_MIN + 100 pending, an innocent still prints -250 but leaves INT_MIN.
        int derps_after, diff_after, printed;
    } cases[] = {
        {"a run at INT_MAX stays there", INT_MAX, 0, INNOCENT, TYPE_CITIZEN_A, INT_MAX, INT_MIN, INT_MIN},
        {"a penalty past INT_MIN", 30000000, 0, INNOCENT, TYPE_CITIZEN_A, 30000001, INT_MIN, INT_MIN},
        {"pending points at INT_MIN take no more", 30000000, INT_MIN, INNOCENT, TYPE_CITIZEN_A, 30000001, INT_MIN,
         INT_MIN},
        {"pending points near INT_MIN", 0, INT_MIN + 100, INNOCENT, TYPE_CITIZEN_A, 1, INT_MIN, -250},
        {"pending points near INT_MAX", 7, INT_MAX - 100, 0, TYPE_THUG, 0, INT_MAX, 2000},
        {"the longest run of a real round is as ever", 999, 0, INNOCENT, TYPE_CITIZEN_A, 1000, -94000, -94000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset_game();
        game_mode = 2;
        victim(9, c.thought, c.type);
        score_derps = c.derps_before;
        score_diff = c.diff_before;
        testing::internal::CaptureStdout();
        score_hit(0, 9);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::to_string(c.printed) + "\n");
        EXPECT_EQ(score_derps, c.derps_after);
        EXPECT_EQ(score_diff, c.diff_after);
    }
}

TEST_F(ScoringTest, IndexOrThoughtOutOfRangeJudgesNothing)
{
    // Both slots are active and tossed, so it is the thought that gets the hits on them rejected.
    victim(5, 123, TYPE_CITIZEN_A);
    victim(6, -1, TYPE_CITIZEN_A);
    score_derps = 5;  // even at the taunt's count, a rejected index posts nothing
    testing::internal::CaptureStdout();
    score_hit(0, -1);
    score_hit(1, 768);
    EXPECT_EQ(taunt_draws(), 0);
    // A judged hit would turn a run of 2 into 3 or 0, so finding 2 afterwards shows that the run
    // was left alone.
    score_derps = 2;
    score_hit(0, 5);
    score_hit(1, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(score_diff, 0);
    EXPECT_EQ(score_derps, 2);
    EXPECT_EQ(kills_good + kills_bad + kills_hvt + kills_thug, 0);
    EXPECT_EQ(score_shake, 0);
}

TEST_F(ScoringTest, FifthInnocentInARowIsTauntedOnceAndARunEndsOnAWickedHit)
{
    for (int i = 1; i <= 8; i++) victim(i, INNOCENT, TYPE_CITIZEN_A);
    victim(9, WICKED, TYPE_CITIZEN_A);
    victim(10, INNOCENT, TYPE_CITIZEN_A);
    // Fixes the result of the taunt's draw, so the bulletin's message can be checked exactly.
    td::queue_random({8});

    testing::internal::CaptureStdout();
    for (int i = 1; i <= 4; i++) score_hit(0, i);
    EXPECT_EQ(taunt_draws(), 0);
    score_hit(0, 5);
    EXPECT_EQ(taunt_draws(), 1);
    EXPECT_EQ(bulletin.message, 8);
    EXPECT_EQ(bulletin.ticks, 700);
    EXPECT_EQ(bulletin.color.r, 255);
    EXPECT_EQ(bulletin.color.g, 161);
    EXPECT_EQ(bulletin.color.b, 0);
    // Runs of 6 and 7 cost more but draw nothing: the taunt belongs to the count of five, not to
    // every hit from there on.
    score_hit(0, 6);
    score_hit(0, 7);
    EXPECT_EQ(taunt_draws(), 1);
    // The wicked hit clears a run of 7, so the next innocent is n=1 again and costs 250.
    score_hit(0, 9);
    score_hit(0, 10);
    const std::vector<int> lines = printed(testing::internal::GetCapturedStdout());

    EXPECT_EQ(lines, (std::vector<int>{-250, -250, -531, -625, -718, -812, -906, 1000, -250}));
    EXPECT_EQ(score_derps, 1);
    // Seven from the first run plus actor 10; actor 8 is set up but not hit.
    EXPECT_EQ(kills_bad, 8);
    // Shake adds up by 60 per penalty, and no check_score runs here to count it down.
    EXPECT_EQ(score_shake, 8 * 60);
}

TEST_F(ScoringTest, RunCarriedInFromEarlierIsTauntedAtFive)
{
    victim(3, INNOCENT, TYPE_CITIZEN_A);
    score_derps = 4;
    testing::internal::CaptureStdout();
    score_hit(1, 3);
    // The doubling comes before the cut: 718.75 * 2 = 1437.5 gives -1437, where doubling the
    // printed -718 would give -1436.
    EXPECT_EQ(printed(testing::internal::GetCapturedStdout()), std::vector<int>{-1437});
    EXPECT_EQ(taunt_draws(), 1);
}

TEST_F(ScoringTest, PendingThousandWalksInOver123Frames)
{
    score_diff = 1000;
    std::vector<std::pair<int, int>> runs;  // (step, frames)
    int frames = 0;
    // The frame limit ends the loop should the pending amount never reach zero.
    while (score_diff != 0 && frames < 1000) {
        const int before = score;
        check_score();
        frames++;
        const int step = score - before;
        // Equal steps in a row are folded into one entry, so the walk can be compared as a short
        // list.
        if (!runs.empty() && runs.back().first == step)
            runs.back().second++;
        else
            runs.push_back({step, 1});
    }
    EXPECT_EQ(frames, 123);
    EXPECT_EQ(score, 1000);
    // The amounts left after each group are 976, 496, 244, 100, 48, 20 and 0. A step is chosen
    // from what is pending before it: at 512 it is still 16, which leaves 496 for the steps of 12.
    const std::vector<std::pair<int, int>> expected = {
        {24, 1}, {16, 30}, {12, 21}, {6, 24}, {4, 13}, {2, 14}, {1, 20}};
    EXPECT_EQ(runs, expected);
}

TEST_F(ScoringTest, StepIsChosenByTheBandOfThePendingAmount)
{
    // Up to 500 a band includes its upper bound (20 steps by 1, 21 by 2); from 1000 on the round
    // number opens the next band (999 steps by 16, 1000 by 24). Negative amounts mirror the
    // positive ones.
    const int cases[][2] = {
        {1, 1},       {20, 1},      {21, 2},      {50, 2},      {51, 4},      {100, 4},
        {101, 6},     {250, 6},     {251, 12},    {500, 12},    {501, 16},    {999, 16},
        {1000, 24},   {1999, 24},   {2000, 32},   {3999, 32},   {4000, 48},   {6999, 48},
        {7000, 64},   {900000, 64}, {-1, -1},     {-21, -2},    {-6999, -48}, {-7000, -64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        // Far enough from both ends of the score that no clamp can hide the step.
        score = 50000;
        score_diff = c[0];
        check_score();
        EXPECT_EQ(score, 50000 + c[1]);
        EXPECT_EQ(score_diff, c[0] - c[1]);
    }
}

TEST_F(ScoringTest, MinusSevenThousandDropsBy64ThenBy48)
{
    score = 20000;
    score_diff = -7000;
    check_score();
    EXPECT_EQ(score, 19936);
    EXPECT_EQ(score_diff, -6936);
    score_diff = -6999;
    check_score();
    EXPECT_EQ(score, 19888);
}

TEST_F(ScoringTest, ScoreIsClampedAndPointsPastTheEndsAreLost)
{
    score = 0;
    score_diff = -100;
    check_score();
    EXPECT_EQ(score, 0);
    // The step of 4 is taken off the pending amount although score could not fall, so the penalty
    // is used up rather than kept for later.
    EXPECT_EQ(score_diff, -96);

    score = 99999999;
    score_diff = 2000;
    check_score();
    EXPECT_EQ(score, 99999999);
    EXPECT_EQ(score_diff, 1968);

    score = -5;
    // The clamp works even with nothing pending.
    score_diff = 0;
    check_score();
    EXPECT_EQ(score, 0);
}

TEST_F(ScoringTest, ShakeCountsDownToZeroAndStops)
{
    score_shake = 2;
    check_score();
    EXPECT_EQ(score_shake, 1);
    check_score();
    // A call at zero must leave it there and not go on to -1.
    check_score();
    EXPECT_EQ(score_shake, 0);
}

}  // namespace
