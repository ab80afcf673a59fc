// A stand-in for the part of raylib the game calls, so game logic runs without a
// window, a GPU or a sound card. It scripts input per frame and the values of
// GetRandomValue, records every draw call and every sound played, and measures
// text with a fixed metric: every glyph is fontSize wide, plus the spacing between
// glyphs (raylib's own formula with a square base-16 font).
//
// Frames: frame() is the number of EndDrawing calls so far. Input scripted for
// frame f is what the game reads after the f-th EndDrawing, just as raylib polls
// input inside EndDrawing.
#pragma once

#include <string>
#include <vector>

#include "raylib.h"

namespace td {

enum DrawKind {
    D_CLEAR, D_BEGIN_MODE2D, D_END_MODE2D, D_BEGIN_BLEND, D_END_BLEND,
    D_TEXTURE_EX, D_TEXTURE_PRO, D_TEXTURE_REC, D_TEXTURE_TILED, D_TEXTURE_V,
    D_TEXT_EX, D_RECT_GRADIENT_V, D_RECT,
    D_BEGIN_TEXTURE_MODE, D_END_TEXTURE_MODE,  // texture: the render texture's colour texture
    D_BEGIN_SHADER, D_END_SHADER,
};

struct DrawCall {
    int frame;
    DrawKind kind;
    unsigned int texture;  // texture id, 0 for shapes and text
    Rectangle src, dst;
    Vector2 pos, origin;
    float rotation, scale, size, spacing;
    Color color, color2;   // tint or fill; color2 the gradient's bottom
    int blend;             // blend mode in force (or begun, for D_BEGIN_BLEND)
    std::string text;
    unsigned int shader;   // shader in force (or begun), 0 for raylib's default
};

struct SoundCall {
    int frame;
    int slot;      // the number in the sound's file name, sfx/NNN.wav; -1 otherwise
    float volume;  // as last set, 1.0 by default
    float pitch;
};

struct RandomDraw {
    int min, max, value;
};

// Start afresh: frame 0, no input, nothing recorded, random queue empty,
// fallback generator reseeded, window and audio devices working.
void reset(unsigned int seed = 1);

int frame();

// Input. Scripted holds cover frames first..last inclusive.
void hold_key(int key, int first, int last);
void hold_button(int button, int first, int last);
void wheel_at(int frame, float move);
void mouse_at(int frame, float x, float y);  // from that frame on
// Immediate state for the current frame and after (until changed); a key set
// down now reads as pressed this frame if it was up last frame.
void set_key(int key, bool down);
void set_button(int button, bool down);
void set_mouse(float x, float y);
void set_wheel(float move);                 // this frame only
void close_at(int frame);                   // WindowShouldClose answers true from then on

// Called at the end of every EndDrawing, once the frame counter has advanced:
// a player scripted frame by frame (a monkey, a replay) sets the next frame's
// input from here with set_key, set_button, set_mouse and set_wheel.
extern void (*on_frame)();

// Random numbers: queued values are returned first, in order (each must lie in
// the requested range); once the queue is empty the game's own generator takes
// over (vextorm_random.c, seeded by reset; GetRandomState reads it).
void queue_random(const std::vector<int> &values);
int queued_randoms_left();
// When set, GetRandomValue asks it first (the answer must lie in the range):
// replays feed recorded values back through it without keeping a record.
extern int (*random_source)(int min, int max);
extern std::vector<RandomDraw> randoms;     // every draw made

// Devices
extern bool window_fails;   // InitWindow leaves the window not ready
extern bool audio_fails;    // InitAudioDevice leaves audio not ready

// The window: 1280 x 960 on a 1920 x 1080 monitor after reset. A size the game
// asks for (InitWindow, SetWindowSize, SetWindowMonitor) arrives with the next
// EndDrawing, as raylib learns it from the window system's events. The window
// calls are recorded in `calls`, e.g. "SetWindowSize 916x687".
void window_size(int width, int height);    // resized from outside, at once
void monitor_size(int width, int height);
extern unsigned int config_flags;           // as last given to SetConfigFlags

// Records. With recording off nothing is stored (long soaks).
extern bool recording;
extern std::vector<DrawCall> draws;
extern std::vector<SoundCall> sounds;
extern std::vector<std::string> loaded;     // every file loaded, in order
extern std::vector<std::string> unloaded;   // every file released, in order
extern std::vector<std::string> calls;        // device and volume/pitch calls, in order

// Sizes LoadTexture reports for a file name (0 x 0 unless set).
void texture_size(const std::string &file, int width, int height);

// Files read into memory. The game reads each picture and sound itself and hands
// the bytes to LoadImageFromMemory or LoadWaveFromMemory; for bytes registered
// here the double answers with that picture or sound, under the file's name
// (recorded in `loaded` once a texture, the font or a sound is made of it; a
// texture gets the size texture_size gave the name). Other bytes decode to
// nothing, as a file raylib cannot read. Kept across reset().
void image_bytes(const std::string &name, const std::vector<unsigned char> &bytes, int width, int height,
                 const std::vector<Color> &pixels);
void wave_bytes(const std::string &name, const std::vector<unsigned char> &bytes, int channels, int sample_rate,
                int frames);

// A texture made from an image of GenImageColor's (the atlas) keeps its pixels.
const std::vector<Color> *texture_pixels(unsigned int id);  // nullptr if not made so
std::string texture_file(unsigned int id);  // the file a texture was loaded from, "" if none

// The factors and equation last given to rlSetBlendMode (GL's numbers), -1 before.
extern int blend_src, blend_dst, blend_equation;

// Shaders: LoadShaderCode keeps the code and gives a new id, or raylib's default
// shader (id 0 here) when shader_fails is set, as raylib does when one does not
// build; SetShaderValueV keeps the values given to each uniform, by name.
extern bool shader_fails;
extern std::string shader_code;                     // the last fragment shader loaded
std::vector<float> uniform(const std::string &name);  // the values last set

// Helpers for tests
std::vector<DrawCall> draws_of(DrawKind kind);
std::vector<int> sound_slots();
void clear_records();

}  // namespace td
