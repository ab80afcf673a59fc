// The platform layer: what differs between the desktop and the browser, and
// between a game run from its build tree and one installed. The rest of the game
// calls only these. Each build takes the files of its own platform
// (cmake/platforms.cmake): sys_linux.cpp natively, sys_web.cpp with emscripten.
#pragma once

// Where the pictures and sounds are: the file to open for a name such as
// "gfx/ground.png". The answer lives in a static buffer until the next call.
const char *asset_path(const char *name);

// False when no directory of pictures and sounds was found at all. The one line
// that says where the game looked then stands for every file missing from it.
bool assets_found();

// Where the record is kept; nullptr when no record can be kept at all.
const char *record_path();

// Called after the record has been replaced, so a platform that keeps files
// somewhere slower than the file system can copy it there.
void record_saved();

// ---------------------------------------------------------------- the window (vid_*.cpp)
// The game always draws one logical screen of screenWidth x screenHeight; these
// decide the window it is shown in and how it gets there.

// What the command line asked of the window, filled in by main before vid_open
// (options.cpp). A platform without a command line may ignore it.
struct VidRequest {
    int width = 0;            // --window W x H; 0 x 0 lets the window fit the monitor
    int height = 0;
    bool fullscreen = false;  // --fullscreen
};
extern VidRequest vid_request;

// Opens the window and hides the system pointer; false when there is no display.
bool vid_open();
// Starts a frame: the logical screen is drawn from here to vid_end_frame.
void vid_begin_frame();
// Shows the logical screen in the window and ends the frame (input is polled here).
void vid_end_frame();
// True when the window's GL is OpenGL ES 2 (WebGL 1), whose shaders are GLSL 100;
// false for desktop GL, whose shaders are GLSL 330.
bool vid_gles();
