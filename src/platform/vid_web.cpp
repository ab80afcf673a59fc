// The browser's canvas: the logical screen is the canvas's own 1280 x 960 pixels,
// and the page scales the canvas to the window (web/page.js). Emscripten gives the
// pointer in canvas pixels, so the game sees its screen at scale 1.
#include "game_state.h"
#include "platform/sys.h"

bool vid_open()
{
    InitWindow(screenWidth, screenHeight, "Vextorm");
    if (!IsWindowReady()) return false;
    // Only raylib's own flag changes in a browser; the page's style hides the pointer.
    HideCursor();
    return true;
}

void vid_begin_frame() { BeginDrawing(); }

// raylib's EndDrawing also yields to the browser until the next frame is due
// (web/raylib-web.patch).
void vid_end_frame() { EndDrawing(); }

bool vid_gles() { return true; }
