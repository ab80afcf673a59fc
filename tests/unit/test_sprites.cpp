// People as drawn: facing, body cell and box, shadow, flash and thought bubble.
#include "test_support.h"

namespace {

// Gives each texture its own id, so a test can tell from a recorded draw which picture was used:
// 101 is the body sheet, 102 the shadow, 103 the bubble, 104 the thought.
class Sprites : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        _8_sprites.id = 101;
        shadow.id = 102;
        bubble.id = 103;
        emoji.id = 104;
        lightning.id = 105;
        tornado.id = 106;
        tornado_top.id = 107;
    }
};

// Puts a walking person at (200, 300) into the slot and returns a reference to it, so a test can
// change fields before calling draw_actor. The index is not checked and must name a real slot.
Actor &person(int index)
{
    Actor &a = actors[index];
    // Wiping the slot keeps look, height and velocity from leaking between cases that reuse it.
    a = Actor{};
    a.x = 200;
    a.y = 300;
    a.alpha = 1.0f;
    a.state = STATE_WALK;
    a.frame = 2;
    a.type = 1;
    a.thought = 17;
    a.prey = -1;
    a.active = true;
    return a;
}

}  // namespace

TEST_F(Sprites, BodyComesFromTheSheetCellFourTimesEnlarged)
{
    Actor &a = person(5);
    a.z = 6;
    a.rotation = 33;
    a.alpha = 0.5f;
    a.frame = 7;
    a.type = 5;
    draw_actor(5);
    const auto bodies = td::draws_of(td::D_TEXTURE_PRO);
    ASSERT_EQ(bodies.size(), 1u);
    const td::DrawCall &b = bodies[0];
    EXPECT_EQ(b.texture, 101u);
    // Frames run across the sheet and types down it, in cells of 8: 7 * 8 = 56 and 5 * 8 = 40.
    EXPECT_EQ(b.src.x, 56.0f);
    EXPECT_EQ(b.src.y, 40.0f);
    EXPECT_EQ(b.src.width, 8.0f);
    EXPECT_EQ(b.src.height, 8.0f);
    EXPECT_EQ(b.dst.x, 200.0f);
    EXPECT_EQ(b.dst.y, 294.0f);
    EXPECT_EQ(b.dst.width, 32.0f);
    EXPECT_EQ(b.dst.height, 32.0f);
    // The origin is the pivot inside the 32 by 32 box and lands on dst, whose y is 300 less the
    // height of 6. Unrotated, the box would start at (200 - 4, 294 - 16) = (196, 278).
    EXPECT_EQ(b.origin.x, 4.0f);
    EXPECT_EQ(b.origin.y, 16.0f);
    EXPECT_EQ(b.rotation, 33.0f);
    EXPECT_EQ(b.color.a, 127);
    EXPECT_EQ(b.color.r, 255);
    EXPECT_EQ(b.blend, BLEND_ALPHA);
}

TEST_F(Sprites, OnlyAStrictlyNegativeVelocityMirrors)
{
    struct Case {
        float vx;
        float src_width, shadow_x;
    };
    // Negative zero compares equal to zero, so it must not mirror, which a test of the sign bit
    // would get wrong. Mirroring shows as a negative source width, and the shadow moves 4 left,
    // from 200 to 196.
    const Case cases[] = {{1, 8, 200}, {0, 8, 200}, {-0.0f, 8, 200}, {-0.01f, -8, 196}, {-2, -8, 196}};
    for (const Case &c : cases) {
        td::clear_records();
        person(5).vx = c.vx;
        draw_actor(5);
        const auto bodies = td::draws_of(td::D_TEXTURE_PRO);
        const auto shadows = td::draws_of(td::D_TEXTURE_EX);
        ASSERT_EQ(bodies.size(), 1u);
        ASSERT_EQ(shadows.size(), 1u);
        EXPECT_EQ(bodies[0].src.width, c.src_width) << c.vx;
        EXPECT_EQ(bodies[0].dst.x, 200.0f) << c.vx;  // same box, mirrored inside it
        EXPECT_EQ(shadows[0].pos.x, c.shadow_x) << c.vx;
    }
}

TEST_F(Sprites, ShadowOnlyOnTheGroundAndUnderTheBody)
{
    struct Case {
        float z;
        int look;
        bool shadow;
    };
    // Height decides, not look: 0.5 already loses the shadow, while -0.0 equals zero and keeps it.
    const Case cases[] = {{0, LOOK_NORMAL, true}, {0, LOOK_FLASH, true}, {0.5f, LOOK_NORMAL, false},
                          {3, LOOK_FLASH, false}, {-0.0f, LOOK_NORMAL, true}};
    for (const Case &c : cases) {
        td::clear_records();
        Actor &a = person(5);
        a.z = c.z;
        a.look = c.look;
        a.alpha = 0.8f;
        draw_actor(5);
        const auto shadows = td::draws_of(td::D_TEXTURE_EX);
        ASSERT_EQ(shadows.size(), c.shadow ? 1u : 0u) << c.z << " look " << c.look;
        if (!c.shadow) continue;
        EXPECT_EQ(td::draws[0].kind, td::D_TEXTURE_EX);  // first, so the body covers it
        EXPECT_EQ(shadows[0].texture, 102u);
        EXPECT_EQ(shadows[0].pos.y, 288.0f);
        EXPECT_EQ(shadows[0].scale, 4.0f);
        EXPECT_EQ(shadows[0].rotation, 0.0f);
        EXPECT_EQ(shadows[0].color.a, static_cast<unsigned char>(255.0f * 0.8f));
    }
}

TEST_F(Sprites, FlashIsTheBodyInYellowWithAdditiveBlending)
{
    Actor &a = person(5);
    a.look = LOOK_FLASH;
    a.alpha = 0.4f;
    // Being the target in mode 2 adds a bubble and a thought after the body, which lets the test
    // see that additive blending has ended before them.
    e_target = 5;
    game_mode = 2;
    draw_actor(5);
    std::vector<td::DrawKind> kinds;
    for (const td::DrawCall &d : td::draws) kinds.push_back(d.kind);
    EXPECT_EQ(kinds, (std::vector<td::DrawKind>{td::D_TEXTURE_EX, td::D_BEGIN_BLEND, td::D_TEXTURE_PRO,
                                                td::D_END_BLEND, td::D_TEXTURE_PRO, td::D_TEXTURE_PRO}));
    const td::DrawCall &body = td::draws[2];
    EXPECT_EQ(body.blend, BLEND_ADDITIVE);
    EXPECT_EQ(body.color.r, 253);
    EXPECT_EQ(body.color.g, 249);
    EXPECT_EQ(body.color.b, 0);
    EXPECT_EQ(body.color.a, static_cast<unsigned char>(255.0f * 0.4f));
    EXPECT_EQ(td::draws[4].blend, BLEND_ALPHA);  // the bubble is drawn normally
}

TEST_F(Sprites, BubbleShowsTheThoughtOfTheTargetInPlay)
{
    Actor &a = person(9);
    a.z = 10;
    a.vx = -1;
    a.rotation = 90;
    a.alpha = 0.6f;
    e_target = 9;
    game_mode = 2;
    draw_actor(9);
    const auto pro = td::draws_of(td::D_TEXTURE_PRO);
    ASSERT_EQ(pro.size(), 3u);
    const td::DrawCall &bubble_call = pro[1];
    const td::DrawCall &thought = pro[2];
    EXPECT_EQ(bubble_call.texture, 103u);
    EXPECT_EQ(bubble_call.src.width, 64.0f);
    // Measured from the person: 200 - 16 = 184 and, at height 10, 300 - 130 = 170. The thought is
    // inset by 10 both ways, at (194, 180).
    EXPECT_EQ(bubble_call.dst.x, 184.0f);
    EXPECT_EQ(bubble_call.dst.y, 170.0f);
    EXPECT_EQ(bubble_call.dst.width, 128.0f);
    EXPECT_EQ(bubble_call.rotation, 0.0f);  // upright and unmirrored whatever the body does
    EXPECT_EQ(bubble_call.color.a, static_cast<unsigned char>(255.0f * 0.6f));
    EXPECT_EQ(thought.texture, 104u);
    // Thought cells are 32 wide but start 33 apart, so thought 17 begins at 17 * 33 = 561.
    EXPECT_EQ(thought.src.x, 33.0f * 17);
    EXPECT_EQ(thought.src.width, 32.0f);
    EXPECT_EQ(thought.dst.x, 194.0f);
    EXPECT_EQ(thought.dst.y, 180.0f);
    EXPECT_EQ(thought.dst.width, 64.0f);
    EXPECT_EQ(thought.origin.x, 0.0f);
    EXPECT_EQ(thought.rotation, 0.0f);
}

TEST_F(Sprites, NoBubbleOffTargetOrOutOfPlay)
{
    struct Case {
        int target, mode;
        int draws;
    };
    // Three draws are body, bubble and thought; one is the body alone. Modes 0 and 1, no target
    // (-1) and another slot as target (8) each leave the bubble out.
    const Case cases[] = {{9, 2, 3}, {9, 0, 1}, {9, 1, 1}, {-1, 2, 1}, {8, 2, 1}};
    for (const Case &c : cases) {
        td::clear_records();
        person(9);
        e_target = c.target;
        game_mode = c.mode;
        draw_actor(9);
        EXPECT_EQ(td::draws_of(td::D_TEXTURE_PRO).size(), static_cast<size_t>(c.draws))
            << c.target << " mode " << c.mode;
    }
}

TEST_F(Sprites, ThugUnderTheCursorShowsTheEmptyThought)
{
    Actor &a = person(9);
    a.type = TYPE_THUG;
    a.thought = 0;
    e_target = 9;
    game_mode = 2;
    draw_actor(9);
    const auto pro = td::draws_of(td::D_TEXTURE_PRO);
    // Thought 0 does not suppress the bubble: all three pieces are drawn, the last from the first
    // cell of the emoji sheet.
    ASSERT_EQ(pro.size(), 3u);
    EXPECT_EQ(pro[2].src.x, 0.0f);
}

TEST_F(Sprites, PowersAreHandedOverWithoutShadowOrBubble)
{
    struct Case {
        int look;
        unsigned int texture;
        size_t pieces;
    };
    const Case cases[] = {{LOOK_BOLT, 105u, 1}, {LOOK_TORNADO, 106u, 33}};
    for (const Case &c : cases) {
        td::clear_records();
        Actor &a = person(4);
        a.look = c.look;
        a.frame = 0;
        a.type = 0;
        // The slot is made the target in play, so a missing bubble comes from its look and not
        // from want of a target.
        e_target = 4;
        game_mode = 2;
        draw_actor(4);
        EXPECT_TRUE(td::draws_of(td::D_TEXTURE_EX).empty());
        const auto pro = td::draws_of(td::D_TEXTURE_PRO);
        ASSERT_EQ(pro.size(), c.pieces);
        for (const td::DrawCall &d : pro) {
            EXPECT_NE(d.texture, 101u);
            EXPECT_NE(d.texture, 103u);
        }
        EXPECT_EQ(pro.back().texture, c.texture);
    }
}

TEST_F(Sprites, ThrownPowerIsDrawnAsATumblingPerson)
{
    Actor &a = person(4);
    // This look sends the slot down the body path: frame 3 gives 3 * 8 = 24, type 0 the top row,
    // and height 2 takes away the shadow.
    a.look = LOOK_FLASH;
    a.frame = 3;
    a.type = 0;
    a.z = 2;
    draw_actor(4);
    const auto pro = td::draws_of(td::D_TEXTURE_PRO);
    ASSERT_EQ(pro.size(), 1u);
    EXPECT_EQ(pro[0].texture, 101u);
    EXPECT_EQ(pro[0].src.x, 24.0f);
    EXPECT_EQ(pro[0].src.y, 0.0f);
    EXPECT_TRUE(td::draws_of(td::D_TEXTURE_EX).empty());
}

TEST_F(Sprites, InvalidOrFreeSlotsDrawNothing)
{
    // The free slot is also the target in play, so neither body nor bubble may appear for it.
    person(5).active = false;
    e_target = 5;
    game_mode = 2;
    for (int index : {-1, 768, 5}) draw_actor(index);
    EXPECT_TRUE(td::draws.empty());
    EXPECT_TRUE(td::randoms.empty());
}
