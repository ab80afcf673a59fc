// Composition of a frame: what is drawn in each phase, in what order, and the mouse.
#include <cmath>

#include "test_support.h"

namespace {

// Sizes the pictures so that their places can be worked out: at scale 2 the 300 by 80 logo covers
// 600 by 160, and centred on (640, 480) its corner falls at (340, 400).
void use_picture_sizes()
{
    title.width = 300;
    title.height = 80;
    tutorial.width = 400;
    tutorial.height = 300;
}

bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

TEST_F(GameTest, TheTitleFrameDrawsTheWorldTheGlowingLogoTheTickerAndTheCursorLast)
{
    use_picture_sizes();
    // Half opacity: 255 * 0.5 = 127.5, cut to the alpha of 127 expected of the logo draws below.
    anims[0] = 0.5f;
    render_frame(0);

    // Fatal, because the checks below index the first three draws and the last.
    ASSERT_GE(td::draws.size(), 4u);
    EXPECT_EQ(td::draws[0].kind, td::D_CLEAR);
    EXPECT_EQ(td::draws[1].kind, td::D_BEGIN_MODE2D);
    EXPECT_EQ(td::draws[2].kind, td::D_TEXTURE_EX);  // the ground
    EXPECT_EQ(td::draws[2].texture, ground.id);
    EXPECT_FLOAT_EQ(td::draws[2].scale, 7.5f);
    EXPECT_EQ(td::draws.back().kind, td::D_TEXTURE_V);
    EXPECT_EQ(td::draws.back().texture, cursor.id);

    // Four additive copies in magenta, green, blue and yellow, then the logo itself.
    std::vector<td::DrawCall> logo;
    for (const td::DrawCall &d : td::draws)
        if (d.kind == td::D_TEXTURE_EX && d.texture == title.id) logo.push_back(d);
    ASSERT_EQ(logo.size(), 5u);
    const Color glow[4] = {{255, 0, 255, 127}, {0, 255, 0, 127}, {0, 0, 255, 127}, {255, 255, 0, 127}};
    const float angle[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(logo[i].blend, BLEND_ADDITIVE);
        EXPECT_TRUE(same(logo[i].color, glow[i])) << "copy " << i;
        EXPECT_FLOAT_EQ(logo[i].scale, 2.0f);
        // The angles are read as radians in single precision.
        EXPECT_FLOAT_EQ(logo[i].pos.x, std::sin(angle[i]) * 4 * (i + 1) + 340);
        // The sideways factor grows 4, 8, 12, 16 while this one runs 7, 4, 1, -2, changing sign
        // for the fourth copy. Copy 0 has y = cos(360) * 7 + 400, about 398.01.
        EXPECT_FLOAT_EQ(logo[i].pos.y, std::cos(360 - angle[i]) * (7 - 3 * i) + 400);
    }
    EXPECT_EQ(logo[4].blend, BLEND_ALPHA);
    EXPECT_FLOAT_EQ(logo[4].pos.x, 340);
    EXPECT_FLOAT_EQ(logo[4].pos.y, 400);
    EXPECT_TRUE(same(logo[4].color, Color{255, 255, 255, 127}));
    // The copies were placed with 0, 90, 180 and 270, so a frame draws first and then moves the
    // angles on by 0.15.
    EXPECT_FLOAT_EQ(t_angle[0], 0.15f);
    EXPECT_FLOAT_EQ(t_angle[3], 270.15f);
}

TEST_F(GameTest, TheGlowAnglesWrapAt360)
{
    t_angle[2] = 359.9f;
    render_frame(0);
    // 359.9 + 0.15 = 360.05, which wraps to 0.05. Floats near 360 lie about 0.00003 apart, hence
    // the tolerance.
    EXPECT_NEAR(t_angle[2], 0.05f, 1e-4);
    render_frame(1);  // only title frames move them
    EXPECT_NEAR(t_angle[2], 0.05f, 1e-4);
}

TEST_F(GameTest, TheTutorialFrameShowsItsPictureFadingAndNoTitleOrBar)
{
    use_picture_sizes();
    anims[1] = 0.6f;
    render_frame(1);
    int tutorials = 0;
    for (const td::DrawCall &d : td::draws) {
        EXPECT_NE(d.texture, title.id);
        if (d.kind == td::D_RECT_GRADIENT_V) EXPECT_FLOAT_EQ(d.dst.y, 900.0f) << "only the ticker bar";
        if (d.texture == tutorial.id) {
            tutorials++;
            EXPECT_FLOAT_EQ(d.pos.x, 240);
            EXPECT_FLOAT_EQ(d.pos.y, 180);
            EXPECT_EQ(d.color.a, static_cast<unsigned char>(255.0f * 0.6f));
            EXPECT_EQ(d.blend, BLEND_ALPHA);
        }
    }
    // The position checks run just when the picture turns up, so this count is what fails if it is
    // missing or drawn twice.
    EXPECT_EQ(tutorials, 1);
}

TEST_F(GameTest, TheMouseIsSampledWhileDrawingAndMappedThroughTheCamera)
{
    camera.target = {100, 50};
    camera.zoom = 2.0f;
    td::set_mouse(640, 480);
    render_frame(2);
    EXPECT_FLOAT_EQ(mouse.x, 640);
    EXPECT_FLOAT_EQ(mouse.y, 480);
    // Screen to world is position / zoom + target: 640 / 2 + 100 = 420 and 480 / 2 + 50 = 290.
    EXPECT_NEAR(mouse_cam.x, 420, 1e-3);
    EXPECT_NEAR(mouse_cam.y, 290, 1e-3);
    // The cursor's top-left corner is its hot spot.
    EXPECT_FLOAT_EQ(td::draws.back().pos.x, 640);
    EXPECT_FLOAT_EQ(td::draws.back().pos.y, 480);
}
