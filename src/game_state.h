// Every global the subsystems share, grouped by the subsystem that owns it.
// All of them live for the whole run; they start zero-filled or at the values
// given in game_state.cpp, and init_game_variables() resets the per-round ones.
#pragma once

#include <cstdio>

#include "raylib.h"

constexpr int screenWidth = 1280;
constexpr int screenHeight = 960;

constexpr int MAX_ACTORS = 768;   // slot 0 is the overflow slot
constexpr int MAX_SPAWNS = 64;    // only 1..40 are ever filled
constexpr int MAX_SOUNDS = 32;    // slots 1..13 are loaded
constexpr int NUM_BULLETINS = 19;
constexpr int CUSTOM_TEXT_SIZE = 80;
constexpr int TOP_SCORE_TEXT_LEN = 36;

// ---------------------------------------------------------------- records

enum ActorState {
    STATE_FREE = 0,
    STATE_WALK = 1,
    STATE_CAPTURED = 2,
    STATE_MUGGING = 3,
    STATE_LEAVING = 4,
    STATE_FADING = 5,
    STATE_PROWL = 6,
    STATE_TOSSED = 7,
    STATE_BOLT = 10,
    STATE_TORNADO = 11,
    STATE_TORNADO_END = 12,
};

enum ActorLook { LOOK_NORMAL = 0, LOOK_FLASH = 1, LOOK_BOLT = 2, LOOK_TORNADO = 3 };

// Rows of the actor sheet; 3 is never given out.
enum ActorType { TYPE_CITIZEN_A = 0, TYPE_CITIZEN_B = 1, TYPE_CITIZEN_C = 2, TYPE_THUG = 4, TYPE_HVT = 5 };

struct Actor {
    float x, y;        // ground point under the feet, world pixels; y is also the depth key
    float z;           // height above the ground, drawn upward
    float vx, vy;      // world pixels per tick; vx < 0 draws the sprite mirrored
    float alpha;       // opacity 0..1, counted down by the fades
    float rotation;    // degrees
    float spin;        // degrees added to rotation per tick
    int state;         // ActorState
    int look;          // ActorLook
    int home;          // spawner 1..63 that produced this person, 0 otherwise
    int anim_ticks;    // ticks into the current animation cycle
    int timer;         // countdown whose meaning depends on the state
    int frame;         // column in the actor sheet
    int type;          // row in the actor sheet, ActorType for people
    int thought;       // emoji 1..122 for people, 0 for thugs and powers
    int prey;          // the citizen a mugging thug holds, -1 otherwise
    bool active;       // the slot is in use; nothing else decides that
};

struct Spawner {
    float x, y;           // spawn point, world pixels
    float dir_x, dir_y;   // walking direction handed to spawn_actor: -1, 0 or +1
    int kind;             // 0 citizens, 1 thugs, anything else is skipped
    int interval;         // fires once ticks exceeds this
    int ticks;            // ticks since the last firing
    bool active;
};

struct Bulletin {
    Color color;   // text colour of the current message
    int ticks;     // frames of display left; faded at 254 and below, hidden below 1
    int message;   // index into bulletins
    int scroll;    // screen pixels the text has moved left
};

struct HiScore {
    int pos;          // cursor place 0..2, 3 once the third initial is in
    char initials[3]; // 0 for a place not yet filled
    int blink;        // cursor blink phase, 0 or 1
    int blink_ticks;  // frames into the blink phase
};

// ---------------------------------------------------------------- host: the cycle of phases
extern int game_mode;         // 0 title, 1 tutorial, 2 playing
extern int game_over;         // 0 running, 1 summary, 2 initials entry
extern int tutorial_seen;     // 1 once the tutorial has been shown this run
extern float anims[16];       // [0] title opacity, [1] tutorial opacity, [15] title drift angle
extern const double rad_conv; // degrees to radians, pi/180 at single precision
extern char top_score_text[TOP_SCORE_TEXT_LEN + 1]; // ticker line of the stored record
extern int slow_time;         // 1 while Shift holds time back
extern int slow_frame;        // frames skipped since the last slow-time tick
extern bool watching_replay;  // a replay plays on the screen instead of the player

// ---------------------------------------------------------------- assets
extern Texture2D ground, cursor, emoji, marks, title, shadow, bubble, tutorial,
    tornado, tornado_top, lightning, top_icons, gameover, happy_tex, _8_sprites;
extern Font font1;            // the only font; drawn at whole multiples of its base size
extern Sound sfx[MAX_SOUNDS]; // slot n is sfx/00n.wav

// ---------------------------------------------------------------- city
extern Actor actors[MAX_ACTORS];  // every citizen, thug, bolt and tornado
extern Spawner spawn[MAX_SPAWNS]; // the spawn points that feed the city

// ---------------------------------------------------------------- powers and controls
extern Camera2D camera;       // offset (0, 0) and rotation 0 always: target is the top-left world point
extern Vector2 cam_velocity;  // pan speed, world pixels per frame; survives the round reset
extern Vector2 mouse;         // cursor on the logical screen, sampled while drawing
extern Vector2 mouse_cam;     // the same point in the world
extern int e_target;          // actor under the cursor, -1 none
extern int b_charge, b_ticks; // lightning charges ready; ticks toward the next
extern const int b_rate, b_max;
extern int t_charge, t_ticks; // tornado charges ready; ticks toward the next
extern const int t_rate, t_max;

// ---------------------------------------------------------------- rules
extern int score;             // as shown, 0..99999999
extern int score_diff;        // won or lost and not yet moved into score
extern int score_shake;       // frames left of the shaking score
extern int score_derps;       // innocent victims in a row; lives across rounds
extern int kills_good, kills_bad, kills_hvt, kills_thug;
extern const int emoji_value[128]; // 1 marks a wicked thought
extern int game_ticks;        // simulation ticks left in the round
extern int clock_min, clock_sec, clock_sub;
extern int warning[16];       // 1 once the beep of that last second has sounded
extern Bulletin bulletin;     // the ticker
extern const char *bulletins[NUM_BULLETINS];
extern HiScore hi_score;      // initials entry
extern int high_score;        // stored record
extern char high_init[4];

// ---------------------------------------------------------------- render
extern char custom_text[CUSTOM_TEXT_SIZE]; // every formatted text goes through here
extern float t_angle[4];      // phases of the title's four glow copies
extern int frame_ticks;       // summary zoom progress; also the initials pause counter
extern int happy_tex_x, happy_tex_y, happy_update; // summary panel scroll
constexpr int BOARD_LINE_SIZE = 64;
extern char board_line[BOARD_LINE_SIZE]; // the summary's line on a board round; empty without a board

// ---------------------------------------------------------------- shared helpers
// Distance in whole world pixels, truncated; callers pass truncated positions.
int FR_2d_dist(int x1, int y1, int x2, int y2);
