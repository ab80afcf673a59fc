#include <gtest/gtest.h>

#include "game_state.h"

TEST(Distance, TruncatesTowardZero)
{
    EXPECT_EQ(FR_2d_dist(0, 0, 3, 4), 5);
    EXPECT_EQ(FR_2d_dist(0, 0, 1, 1), 1);   // 1.414 -> 1
    EXPECT_EQ(FR_2d_dist(10, 10, 10, 10), 0);
}
