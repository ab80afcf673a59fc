#include <gtest/gtest.h>

#include "game_state.h"
#include "sim/sim.h"

TEST(Distance, TruncatesTowardZero)
{
    EXPECT_EQ(FR_2d_dist(0, 0, 3, 4), 5);
    EXPECT_EQ(FR_2d_dist(0, 0, 1, 1), 1);   // 1.414 -> 1
    EXPECT_EQ(FR_2d_dist(10, 10, 10, 10), 0);
}

namespace {

// Every reach the game tests against: thugs 19, the strike 29, tornadoes 49.
const int reaches[] = {19, 29, 49};

bool dist_within(int x1, int y1, int x2, int y2, int r) { return FR_2d_dist(x1, y1, x2, y2) <= r; }

}  // namespace

TEST(Distance, WithinAgreesWithTheTruncatedDistanceNearby)
{
    // Every offset in a square well beyond the largest reach, from two bases.
    for (int r : reaches)
        for (int base : {0, 1777})
            for (int dx = -400; dx <= 400; dx++)
                for (int dy = -400; dy <= 400; dy++)
                    ASSERT_EQ(FR_2d_within(base, base, base + dx, base + dy, r), dist_within(base, base, base + dx, base + dy, r))
                        << "r " << r << " offset " << dx << "," << dy;
}

TEST(Distance, WithinAgreesAlongTheAxesAcrossTheWholeWorld)
{
    // The farthest anything gets from the 3465 x 3840 world is a tornado's
    // drift, under 9000 pixels in its 667 ticks, so no two positions lie
    // 40000 apart on an axis. Beyond every reach on one axis both tests refuse.
    for (int r : reaches)
        for (int far = -40000; far <= 40000; far++)
            for (int near = -60; near <= 60; near += 3) {
                ASSERT_EQ(FR_2d_within(0, 0, far, near, r), dist_within(0, 0, far, near, r)) << far << "," << near;
                ASSERT_EQ(FR_2d_within(0, 0, near, far, r), dist_within(0, 0, near, far, r)) << near << "," << far;
            }
}
