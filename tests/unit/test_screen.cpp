// Composition of a frame: what is drawn in each phase, in what order, and the mouse.
#include <cmath>

#include "test_support.h"

namespace {

// Sizes that give round positions. Drawn at twice its size, the title is 600 x 160, and centring
// it on (640, 480) puts its corner at (340, 400).
void use_picture_sizes()
{
    title.width = 300;
    title.height = 80;
    tutorial.width = 400;
    tutorial.height = 300;
}

// Alpha is compared too, so a wrong fade fails as well as a wrong colour.
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

TEST_F(GameTest, TheTitleFrameDrawsTheWorldTheGlowingLogoTheTickerAndTheCursorLast)
{
    use_picture_sizes();
    // Half faded in: 255 * 0.5 = 127.5 is cut to the alpha of 127 expected of all five logo
    // copies.
    anims[0] = 0.5f;
    render_frame(0);

    // Stops the test before the fixed indices below could read past the end of the list.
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
        // The offsets grow unevenly: x is scaled by 4, 8, 12 and 16, y by 7, 4, 1 and -2. Copy 0
        // has sin(0) = 0 and so stays at x = 340, while cos(360 radians) is about -0.28 and lifts
        // it to y = 398.
        EXPECT_FLOAT_EQ(logo[i].pos.y, std::cos(360 - angle[i]) * (7 - 3 * i) + 400);
    }
    EXPECT_EQ(logo[4].blend, BLEND_ALPHA);
    EXPECT_FLOAT_EQ(logo[4].pos.x, 340);
    EXPECT_FLOAT_EQ(logo[4].pos.y, 400);
    EXPECT_TRUE(same(logo[4].color, Color{255, 255, 255, 127}));
    // The angles move on by 0.15 per title frame, after use: the copies above were still placed
    // with 0, 90, 180 and 270.
    EXPECT_FLOAT_EQ(t_angle[0], 0.15f);
    EXPECT_FLOAT_EQ(t_angle[3], 270.15f);
}

TEST_F(GameTest, TheGlowAnglesWrapAt360)
{
    // 359.9 + 0.15 = 360.05, which must come out as 0.05 and not as 0.
    t_angle[2] = 359.9f;
    render_frame(0);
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
        // The score bar would be a vertical gradient too, so each gradient found must sit at the
        // ticker's height.
        if (d.kind == td::D_RECT_GRADIENT_V) EXPECT_FLOAT_EQ(d.dst.y, 900.0f) << "only the ticker bar";
        if (d.texture == tutorial.id) {
            tutorials++;
            // A 400 x 300 picture at twice its size, centred on (640, 480), starts at 640 - 400 =
            // 240 and 480 - 300 = 180.
            EXPECT_FLOAT_EQ(d.pos.x, 240);
            EXPECT_FLOAT_EQ(d.pos.y, 180);
            EXPECT_EQ(d.color.a, static_cast<unsigned char>(255.0f * 0.6f));
            EXPECT_EQ(d.blend, BLEND_ALPHA);
        }
    }
    EXPECT_EQ(tutorials, 1);
}

TEST_F(GameTest, TheMouseIsSampledWhileDrawingAndMappedThroughTheCamera)
{
    camera.target = {100, 50};
    camera.zoom = 2.0f;
    td::set_mouse(640, 480);
    // The position set above reaches mouse and mouse_cam only through this call, so they are read
    // after it.
    render_frame(2);
    EXPECT_FLOAT_EQ(mouse.x, 640);
    EXPECT_FLOAT_EQ(mouse.y, 480);
    // Screen to world is target + mouse / zoom: 100 + 640 / 2 = 420 and 50 + 480 / 2 = 290.
    EXPECT_NEAR(mouse_cam.x, 420, 1e-3);
    EXPECT_NEAR(mouse_cam.y, 290, 1e-3);
    // The cursor's top-left corner is its hot spot.
    EXPECT_FLOAT_EQ(td::draws.back().pos.x, 640);
    EXPECT_FLOAT_EQ(td::draws.back().pos.y, 480);
}

namespace {

// The ground as the game's own picture makes it: 462 x 512, drawn 7.5 times its size.
void use_ground()
{
    // The id must not be zero, since zero stands for a picture that failed to load. At 7.5 times
    // its size the ground spans 3465 x 3840 world units.
    ground.id = 4242;
    ground.width = 462;
    ground.height = 512;
}

struct CoverCase {
    const char *what;
    float x, y, zoom;
    int over;      // game_over
    bool covered;  // the frame is drawn without its clear
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CoverCase. Failures then show the case's description instead of its raw bytes.
void PrintTo(const CoverCase &c, std::ostream *os) { *os << c.what; }

class GroundCover : public GameTest, public ::testing::WithParamInterface<CoverCase> {};

}  // namespace

TEST_P(GroundCover, TheClearGoesOnlyWhereTheOpaqueGroundCoversEveryPixel)
{
    const CoverCase &c = GetParam();
    use_ground();
    camera.target = {c.x, c.y};
    camera.zoom = c.zoom;
    game_over = c.over;
    // The predicate is asked first and the frame drawn from the same state, so the two must agree
    // on whether the clear is needed.
    EXPECT_EQ(ground_covers_screen(), c.covered);
    render_frame(2);

    std::vector<td::DrawCall> ground_draws;
    for (const td::DrawCall &d : td::draws)
        if (d.texture == ground.id) ground_draws.push_back(d);
    ASSERT_EQ(ground_draws.size(), 1u);
    EXPECT_FLOAT_EQ(ground_draws[0].scale, 7.5f);
    EXPECT_EQ(td::draws[0].kind, c.covered ? td::D_BEGIN_MODE2D : td::D_CLEAR) << "the frame's first call";
    // The first call alone would not show a clear issued later in the frame, so all of them are
    // counted.
    EXPECT_EQ(std::count_if(td::draws.begin(), td::draws.end(), [](const td::DrawCall &d) { return d.kind == td::D_CLEAR; }),
              c.covered ? 0 : 1);
    if (c.covered) {
        // Written over what lies beneath: source factor one, destination zero.
        EXPECT_EQ(ground_draws[0].blend, BLEND_CUSTOM);
        EXPECT_EQ(td::blend_src, 1);
        EXPECT_EQ(td::blend_dst, 0);
    } else {
        EXPECT_EQ(ground_draws[0].blend, BLEND_ALPHA);
    }
}

// The view is 1280 / zoom by 960 / zoom. At zoom 1 the far corner is exact: 2185 + 1280 = 3465 and
// 2880 + 960 = 3840, so one pixel more uncovers an edge. At 0.4 it is 265 + 3200 and 1440 + 2400,
// the same corner. At 0.36 the view is about 3556 wide, more than the ground. The last two cases
// repeat the first camera, so game_over alone decides them.
INSTANTIATE_TEST_SUITE_P(
    Cameras, GroundCover,
    ::testing::Values(CoverCase{"the round's start", 190, 800, 1.0f, 0, true},
                      CoverCase{"the far corner, as far as the clamp lets it", 2185, 2880, 1.0f, 0, true},
                      CoverCase{"zoomed out to 0.4 at the far corner", 265, 1440, 0.4f, 0, true},
                      CoverCase{"zoomed in", 1000, 1000, 2.1f, 0, true},
                      // A zoom's step moves the view before the next frame's clamp.
                      CoverCase{"a pixel past the right edge", 2186, 800, 1.0f, 0, false},
                      CoverCase{"a pixel past the bottom edge", 190, 2881, 1.0f, 0, false},
                      CoverCase{"left of the city", -1, 800, 1.0f, 0, false},
                      CoverCase{"above the city", 190, -0.5f, 1.0f, 0, false},
                      CoverCase{"zoomed out past the city's width", 0, 0, 0.36f, 0, false},
                      CoverCase{"the summary", 190, 800, 1.0f, 1, false},
                      CoverCase{"the initials", 190, 800, 1.0f, 2, false}));

TEST_F(GameTest, WithoutItsGroundPictureTheFrameIsCleared)
{
    use_ground();
    ground.id = 0;  // the picture could not be loaded: nothing is drawn of it
    EXPECT_FALSE(ground_covers_screen());
    render_frame(2);
    EXPECT_EQ(td::draws[0].kind, td::D_CLEAR);
}
