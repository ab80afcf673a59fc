// Storage and start-up values of the shared globals declared in game_state.h.
#include "game_state.h"

#include <cmath>

// host: the cycle of phases
int game_mode = 0;
int game_over = 0;
int tutorial_seen = 0;
float anims[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The literal is rounded to single precision before it is widened. Dropping the f would change the
// constant, and with it the results computed from it.
const double rad_conv = static_cast<double>(0.017453292f);
char top_score_text[TOP_SCORE_TEXT_LEN + 1];
int slow_time = 0;
int slow_frame = 0;
bool watching_replay = false;

// assets
Texture2D ground, cursor, emoji, marks, title, shadow, bubble, tutorial,
    tornado, tornado_top, lightning, top_icons, gameover, happy_tex, _8_sprites;
Font font1;
Sound sfx[MAX_SOUNDS];

// city
Actor actors[MAX_ACTORS];
Spawner spawn[MAX_SPAWNS];

// powers and controls
Camera2D camera = {{0, 0}, {190, 800}, 0.0f, 1.0f};
Vector2 cam_velocity = {0, 0};
Vector2 mouse = {0, 0};
Vector2 mouse_cam = {0, 0};
// 0 is a valid index into actors, so no target has to be negative.
int e_target = -1;
int b_charge = 4, b_ticks = 0;
const int b_rate = 60, b_max = 6;
int t_charge = 2, t_ticks = 0;
const int t_rate = 300, t_max = 4;

// rules
int score = 0, score_diff = 0, score_shake = 0, score_derps = 0;
int kills_good = 0, kills_bad = 0, kills_hvt = 0, kills_thug = 0;
int game_ticks = 14400;
int clock_min = 0, clock_sec = 0, clock_sub = 0;
int warning[16];
Bulletin bulletin;
HiScore hi_score;
int high_score = 666;
// Three initials and the closing zero fill the array exactly.
char high_init[4] = "VYX";

// render
char custom_text[CUSTOM_TEXT_SIZE];
float t_angle[4] = {0, 90, 180, 270};
int frame_ticks = 0;
int happy_tex_x = 0, happy_tex_y = 0, happy_update = 0;
char board_line[BOARD_LINE_SIZE] = "";

int FR_2d_dist(int x1, int y1, int x2, int y2)
{
    // Each first operand is widened before the subtraction, so far-apart coordinates cannot
    // overflow int. The result drops its fraction: offsets 3 and 4 give 5, offsets 1 and 1 give 1.
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}
