// Depth order: the sort keys, the exact order the quicksort leaves among equal
// keys (it decides who is drawn on top), and the per-frame drawing walk.
#include <algorithm>
#include <vector>

#include "test_support.h"

namespace {

class DepthOrder : public GameTest {};

void fill(const std::vector<int> &keys)
{
    for (int p = 0; p < static_cast<int>(keys.size()); p++) sorted[p] = SortEntry{keys[p], p};
}

std::vector<int> indices(int n)
{
    std::vector<int> out;
    for (int p = 0; p < n; p++) out.push_back(sorted[p].index);
    return out;
}

Actor &person(int index, float x, float y) { return place_walker(index, x, y); }

// The actors drawn, told apart by their x.
std::vector<float> drawn_xs()
{
    std::vector<float> out;
    for (const td::DrawCall &d : td::draws_of(td::D_TEXTURE_PRO)) out.push_back(d.dst.x);
    return out;
}

}  // namespace

TEST_F(DepthOrder, EqualKeysEndInTheOrderThePartitionLeaves)
{
    struct Case {
        std::vector<int> keys;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{7, 7}, {0, 1}},
        {{7, 7, 7}, {0, 2, 1}},
        {{7, 7, 7, 7, 7}, {0, 4, 3, 1, 2}},
        {{9, 3}, {1, 0}},
        {{5, 1, 5, 1, 3}, {3, 1, 4, 0, 2}},
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.keys.size());
        fill(c.keys);
        FR_quicksort(0, n - 1);
        EXPECT_EQ(indices(n), c.order) << "case of " << n;
    }
}

TEST_F(DepthOrder, SortsAnyTableAscendingAndKeepsEveryEntry)
{
    std::vector<int> keys;
    for (int p = 0; p < MAX_ACTORS; p++) keys.push_back((p * 7919) % 1013 - 1);  // many repeats, some -1
    fill(keys);
    FR_quicksort(0, MAX_ACTORS - 1);
    std::vector<int> seen;
    for (int p = 0; p < MAX_ACTORS; p++) {
        if (p > 0) EXPECT_LE(sorted[p - 1].key, sorted[p].key) << p;
        EXPECT_EQ(sorted[p].key, keys[sorted[p].index]);
        seen.push_back(sorted[p].index);
    }
    std::sort(seen.begin(), seen.end());
    for (int p = 0; p < MAX_ACTORS; p++) EXPECT_EQ(seen[p], p);
}

TEST_F(DepthOrder, LeavesTheRangeOutsideLoHiAlone)
{
    fill({9, 8, 7, 6, 5, 4});
    FR_quicksort(1, 4);
    EXPECT_EQ(indices(6), (std::vector<int>{0, 4, 3, 2, 1, 5}));
    FR_quicksort(3, 3);
    FR_quicksort(4, 2);
    EXPECT_EQ(indices(6), (std::vector<int>{0, 4, 3, 2, 1, 5}));
}

TEST_F(DepthOrder, KeysTruncateTowardZeroAndEmptySlotsAreMarked)
{
    person(3, 0, 10.9f);
    person(4, 0, -0.5f);
    person(5, 0, -1.5f);
    actors[6].y = 50;  // free
    FR_prep_for_sort();
    EXPECT_EQ(sorted[3].key, 10);
    EXPECT_EQ(sorted[4].key, 0);
    EXPECT_EQ(sorted[5].key, -1);
    EXPECT_EQ(sorted[5].index, 5);
    EXPECT_EQ(sorted[6].key, -1);
    EXPECT_EQ(sorted[6].index, -1);
    EXPECT_EQ(sorted[0].index, -1);
}

TEST_F(DepthOrder, EmptyPoolDrawsNothingAfterTheDeepestSort)
{
    // Every key -1: the sort nests 767 calls deep.
    FR_merge_actors();
    EXPECT_TRUE(td::draws.empty());
    for (int p = 0; p < MAX_ACTORS; p++) ASSERT_EQ(sorted[p].index, -1);
}

TEST_F(DepthOrder, DrawsBackToFrontByGroundLine)
{
    person(1, 10, 300);
    person(2, 20, 100);
    person(3, 30, 200.9f);
    person(4, 40, -1.5f);    // shares key -1 with the empty entries, still drawn
    person(700, 50, 200.2f); // shares key 200 with slot 3
    FR_merge_actors();
    const std::vector<float> xs = drawn_xs();
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_EQ(xs[0], 40.0f);
    EXPECT_EQ(xs[1], 20.0f);
    EXPECT_EQ(xs[4], 10.0f);
    // The two on row 200 come in the order the sort leaves, not by their y.
    FR_prep_for_sort();
    FR_quicksort(0, MAX_ACTORS - 1);
    std::vector<int> row200;
    for (const SortEntry &e : sorted)
        if (e.key == 200) row200.push_back(e.index);
    ASSERT_EQ(row200.size(), 2u);
    EXPECT_EQ(xs[2], actors[row200[0]].x);
    EXPECT_EQ(xs[3], actors[row200[1]].x);
}
