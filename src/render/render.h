// Rendering: frame composition, depth order, sprites, HUDs and end-of-round screens.
#pragma once

#include "game_state.h"

struct SortEntry {
    int key;    // actor y truncated toward zero; -1 when empty
    int index;  // actor slot; -1 when empty
};
extern SortEntry sorted[MAX_ACTORS]; // draw order, valid from the sort to the end of the frame

// screen.cpp
void render_frame(int mode);

// ground.cpp
// True when the ground, through the camera, covers every pixel of the screen
// (in play, the tutorial or on the title): the frame is then drawn without a clear.
bool ground_covers_screen();
// The ground, first of the world; written over the screen, unblended, where it covers it.
void draw_ground(bool covers);

// depth.cpp
void FR_merge_actors();
void FR_prep_for_sort();
void FR_quicksort(int lo, int hi);
void FR_swap_int(int a, int b);

// atlas.cpp: the depth-ordered pass drawn from one texture in one blend state
extern Texture2D actor_atlas;
void build_actor_atlas();    // after every texture is loaded; left empty if a picture is missing
void release_actor_atlas();
// Around the whole pass: from here to end_atlas_blend the pass's pictures are
// drawn from the atlas through its shader, in premultiplied-alpha blending.
// Nothing changes while the atlas is empty.
void begin_atlas_blend();
void end_atlas_blend();
bool atlas_pass();           // between the two, with the atlas built
// DrawTexturePro of one of the pass's pictures, ordinary or added: within the
// pass from the atlas; otherwise from the picture itself, an added one in the
// additive blend mode, as the rules draw it.
void draw_picture(const Texture2D &texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                  Color tint, bool additive = false);
// What an atlas draw passes as its tint: red the tint's alpha, green the
// picture's place in the atlas, blue the tint's colour in the shader's palette,
// alpha 0 for an added draw and 255 for an ordinary one.
Color atlas_code(int place, int tint, unsigned char alpha, bool additive);

// sprites.cpp
void draw_actor(int index);

// powers_art.cpp
void draw_bolt(int index);
void draw_tornado(int index);
// The random numbers draw_tornado takes, in the same calls, without drawing.
void tornado_random_draws(int index);

// hud.cpp
void draw_title_hud();
void draw_top_hud();
void draw_replay_mark();  // top right, below the bar, while a replay plays

// end_screens.cpp
void draw_summary();
void draw_high_score();
