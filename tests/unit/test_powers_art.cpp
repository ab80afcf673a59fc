// The bolt picture and the tornado's 32 swaying slices and cap, with their
// random tilts and the cap's flicker drawn in a fixed order.
#include <vector>

#include "test_support.h"

namespace {

// Gives the three pictures different texture ids, so a recorded draw shows which of them was used:
// 105 the bolt, 106 a slice, 107 the cap.
class PowersArt : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        lightning.id = 105;
        tornado.id = 106;
        tornado_top.id = 107;
    }
};

// Overwrites the whole slot first, so nothing of an earlier case stays in it, and returns it for a
// test to change single fields before drawing. The state follows from the look: anything but
// LOOK_BOLT becomes a tornado.
Actor &power(int index, int look, float x, float y)
{
    Actor &a = actors[index];
    a = Actor{};
    a.x = x;
    a.y = y;
    a.alpha = 1.0f;
    a.look = look;
    a.state = look == LOOK_BOLT ? STATE_BOLT : STATE_TORNADO;
    a.prey = -1;
    a.active = true;
    return a;
}

// Tilts of 0 for the cap and every slice.
void queue_level_tilts() { td::queue_random(std::vector<int>(33, 1000)); }

}  // namespace

// The 40 x 256 picture is drawn at 160 x 1024, centred on x: 500 - 80 = 420. Its lower edge is y
// less z: 100 - 4 = 96, so the top is 96 - 1024 = -928.
TEST_F(PowersArt, BoltStandsOnItsPointFourTimesEnlarged)
{
    struct Case {
        float vx;
        float src_width;
    };
    // A negative source width mirrors the picture. Only a vx below zero does so; -0.0 compares
    // equal to 0 and stays unmirrored.
    const Case cases[] = {{0, 40}, {-0.0f, 40}, {-1, -40}, {1, 40}};
    for (const Case &c : cases) {
        td::clear_records();
        Actor &a = power(3, LOOK_BOLT, 500, 100);
        a.vx = c.vx;
        a.z = 4;
        a.alpha = 0.5f;
        draw_bolt(3);
        const auto pro = td::draws_of(td::D_TEXTURE_PRO);
        ASSERT_EQ(pro.size(), 1u);
        const td::DrawCall &d = pro[0];
        EXPECT_EQ(d.texture, 105u);
        EXPECT_EQ(d.src.x, 0.0f);
        EXPECT_EQ(d.src.width, c.src_width) << c.vx;
        EXPECT_EQ(d.src.height, 256.0f);
        EXPECT_EQ(d.dst.x, 420.0f);
        EXPECT_EQ(d.dst.y, -928.0f);  // far above the world's top edge: normal
        EXPECT_EQ(d.dst.width, 160.0f);
        EXPECT_EQ(d.dst.height, 1024.0f);
        EXPECT_EQ(d.color.a, 127);
        // A bolt takes no random number, so drawing one leaves the generator's sequence where it
        // was.
        EXPECT_TRUE(td::randoms.empty());
    }
}

TEST_F(PowersArt, TornadoLevelsFollowTheTableAtRotationZero)
{
    power(2, LOOK_TORNADO, 1000, 500);
    // The cap's flicker is drawn before the tilts, so its number must be queued first: 75 gives an
    // opacity of 0.75.
    td::queue_random({75});
    queue_level_tilts();
    draw_tornado(2);
    const auto pro = td::draws_of(td::D_TEXTURE_PRO);
    ASSERT_EQ(pro.size(), 33u);

    // The cap is drawn first and continues the slices as level 32: 8 x 32 = 256 above the base, so
    // y 244, and 4 x (32 + 10) = 168 wide. Its left edge is 937 - 84 = 853.
    const td::DrawCall &cap = pro[0];
    EXPECT_EQ(cap.texture, 107u);
    EXPECT_EQ(cap.dst.x, 853.0f);  // centre trunc(1000 + 64 sin 256 deg) = 937
    EXPECT_EQ(cap.dst.y, 244.0f);
    EXPECT_EQ(cap.dst.width, 168.0f);
    EXPECT_EQ(cap.dst.height, 41.0f);
    EXPECT_EQ(cap.src.width, 40.0f);
    EXPECT_EQ(cap.color.a, static_cast<unsigned char>(255.0f * 0.75f));

    // These equal 16 + 0.8 i cut to whole pixels: level 1 has 16.8 and gives 16, level 31 has 40.8
    // and gives 40.
    const int heights[32] = {16, 16, 17, 18, 19, 20, 20, 21, 22, 23, 24, 24, 25, 26, 27, 28,
                             28, 29, 30, 31, 32, 32, 33, 34, 35, 36, 36, 37, 38, 39, 40, 40};
    for (int i = 0; i < 32; i++) {
        const td::DrawCall &s = pro[1 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.texture, 106u);
        EXPECT_EQ(s.dst.y, 500.0f - 8 * i);
        EXPECT_EQ(s.dst.width, 4.0f * (i + 10));
        EXPECT_EQ(s.dst.height, static_cast<float>(heights[i]));
        // Odd levels are mirrored, so neighbouring slices do not look alike.
        EXPECT_EQ(s.src.width, i % 2 == 0 ? 40.0f : -40.0f);
        EXPECT_EQ(s.origin.x, 0.0f);
        EXPECT_EQ(s.rotation, 0.0f);
        EXPECT_EQ(s.color.a, 255);
    }
    EXPECT_EQ(pro[1].dst.x, 980.0f);
    // Level 8: sway 16 x sin 64 deg = 14.38, centre 1014, left 1014 - 36.
    EXPECT_EQ(pro[9].dst.x, 978.0f);
}

TEST_F(PowersArt, SwayFollowsTheUnwrappedRotation)
{
    // 90 degrees on: level 0 does not sway; the cap's phase is 346 deg.
    Actor &a = power(2, LOOK_TORNADO, 1000, 500);
    a.rotation = 90 + 360 * 3;
    // Below half opacity the cap takes no flicker number, so the 33 tilts are all that is queued.
    a.alpha = 0.3f;
    queue_level_tilts();
    draw_tornado(2);
    const auto pro = td::draws_of(td::D_TEXTURE_PRO);
    ASSERT_EQ(pro.size(), 33u);
    EXPECT_EQ(pro[0].dst.x, 984 - 84.0f);  // trunc(1000 + 64 sin 346 deg) = trunc(984.52)
    EXPECT_EQ(pro[1].dst.x, 980.0f);
    EXPECT_EQ(pro[2].dst.x, 1000 + 1 - 22.0f);  // trunc(2 sin 98 deg) = 1
}

TEST_F(PowersArt, CentreTruncatesTowardZero)
{
    // The cap's centre sum is 58.5 - 62.1 = -3.6: -3, not -4.
    power(2, LOOK_TORNADO, 58.5f, 500).alpha = 0.2f;
    queue_level_tilts();
    draw_tornado(2);
    // Rounding down would put the left edge at -88 instead of -87.
    EXPECT_EQ(td::draws_of(td::D_TEXTURE_PRO)[0].dst.x, -3 - 84.0f);
}

TEST_F(PowersArt, TiltsAreWholeDegreesFromMinusTenToTen)
{
    struct Case {
        int q;
        float tilt;
    };
    // The tilt is q / 100 - 10 in whole numbers: 99 still gives -10, 1999 gives 19 - 10 = 9, and
    // 10 needs the full 2000.
    const Case cases[] = {{0, -10}, {99, -10}, {100, -9}, {1000, 0}, {1999, 9}, {2000, 10}};
    for (const Case &c : cases) {
        td::clear_records();
        power(2, LOOK_TORNADO, 1000, 500).alpha = 0.1f;
        std::vector<int> q(33, c.q);
        td::queue_random(q);
        draw_tornado(2);
        const auto pro = td::draws_of(td::D_TEXTURE_PRO);
        ASSERT_EQ(pro.size(), 33u);
        EXPECT_EQ(pro[0].rotation, c.tilt) << c.q;
        EXPECT_EQ(pro[32].rotation, c.tilt) << c.q;
    }
}

// At an opacity of 0.5 or more the flicker replaces the cap's own opacity; below that the cap
// fades with the slices. At exactly 0.5 both give 127, so the count of numbers drawn, 34 against
// 33, is what tells them apart.
TEST_F(PowersArt, CapFlickersFromHalfOpacityAndFollowsTheFadeBelow)
{
    struct Case {
        float alpha;
        bool flicker;
        unsigned char cap_a, slice_a;
    };
    const Case cases[] = {
        {1.0f, true, static_cast<unsigned char>(255.0f * 0.5f), 255},
        {0.5f, true, static_cast<unsigned char>(255.0f * 0.5f), static_cast<unsigned char>(255.0f * 0.5f)},
        {0.49f, false, static_cast<unsigned char>(255.0f * 0.49f), static_cast<unsigned char>(255.0f * 0.49f)},
    };
    for (const Case &c : cases) {
        td::clear_records();
        power(2, LOOK_TORNADO, 1000, 500).alpha = c.alpha;
        if (c.flicker) td::queue_random({50});
        // Distinct tilts show which draw went where.
        std::vector<int> tilts;
        for (int n = 0; n < 33; n++) tilts.push_back(n * 50);
        td::queue_random(tilts);
        draw_tornado(2);

        EXPECT_EQ(td::queued_randoms_left(), 0) << c.alpha;
        ASSERT_EQ(td::randoms.size(), c.flicker ? 34u : 33u);
        if (c.flicker) {
            EXPECT_EQ(td::randoms[0].min, 50);
            EXPECT_EQ(td::randoms[0].max, 100);
        }
        const auto pro = td::draws_of(td::D_TEXTURE_PRO);
        ASSERT_EQ(pro.size(), 33u);
        EXPECT_EQ(pro[0].color.a, c.cap_a) << c.alpha;
        // Tilts are used in drawing order: the cap takes the first, 0 / 100 - 10 = -10, and the
        // top slice the last, 1600 / 100 - 10 = 6.
        for (int n = 0; n < 33; n++) EXPECT_EQ(pro[n].rotation, static_cast<float>(n * 50 / 100 - 10));
        for (int i = 1; i < 33; i++) EXPECT_EQ(pro[i].color.a, c.slice_a) << c.alpha;
    }
}

TEST_F(PowersArt, InvalidOrFreeSlotsDrawNothingAndDrawNoNumbers)
{
    power(6, LOOK_TORNADO, 1000, 500).active = false;
    power(7, LOOK_BOLT, 1000, 500).active = false;
    // Both functions get each index, so a free slot must be refused whatever its look. A number
    // drawn for nothing would shift the sequence for later draws.
    for (int index : {-1, 768, 6, 7}) {
        draw_tornado(index);
        draw_bolt(index);
    }
    EXPECT_TRUE(td::draws.empty());
    EXPECT_TRUE(td::randoms.empty());
}
