// What the game reads of the keyboard and the pointer: one thin layer over the
// raylib input calls it makes, below the rules. Live, each query is raylib's own
// answer; the pointer is mapped from the window onto the logical screen. A
// replay's frames can stand in for raylib (input_playback), and the recorder
// takes each frame as the game read it (input_sample).
#pragma once

#include "raylib.h"
#include "replay/replay.h"

bool input_key_down(int key);
bool input_key_pressed(int key);        // down now, up at the frame before
bool input_button_down(int button);     // MOUSE_LEFT_BUTTON or MOUSE_RIGHT_BUTTON
bool input_button_pressed(int button);
int input_wheel();                      // one whole step: +1 toward zooming in, -1 out, 0
// On the logical screen, in its pixels. In a window of any other size than the
// logical screen's, it is held to the picture's edges over the black bars.
Vector2 input_pointer();
// A touch drag's hand-off to the camera's pan this frame, in whole world pixels
// per frame; false when no finger drags (always, without touch).
bool input_pan(Vector2 *hand_off);

// The real keyboard, whatever plays back: a replay viewer's own keys, which no
// replay holds.
bool input_live_key_down(int key);
bool input_live_key_pressed(int key);

// Every key the game reads: a frame's key states are bits in this order, the
// replay format's (A-Z, 0-9, Space, the arrows, the shifts). A frame's input as the
// game reads it is the format's InputFrame.
constexpr int input_key_count = replay_key_count;
inline constexpr const int (&input_keys)[input_key_count] = replay_key_codes;

// The answers the live layer gives now, all of them at once.
void input_sample(InputFrame *frame);

// While set, every query answers from this frame instead of raylib.
extern const InputFrame *input_playback;

// Called by every platform with a pointer, once a frame as soon as raylib has
// polled its input: a button pressed off the picture (on a black bar, or outside
// the window while another button drags), or just after the pointer the game
// read was off it, is then no press and no hold for the game until it is released.
void input_filter_bars();

// The platform's touch layer hands in the drag of the frame to come; cleared
// with input_clear_pan once that frame has read it.
void input_feed_pan(Vector2 hand_off);
void input_clear_pan();

// The browser (input_web.cpp): the mouse arrives in the canvas's drawing-buffer
// pixels, which the page may make fewer than the logical screen's; these scale
// them onto it (1 and 1 for a buffer of the logical screen's size). The touch
// layer's points are the logical screen's already.
void input_mouse_scale(double x, double y);
