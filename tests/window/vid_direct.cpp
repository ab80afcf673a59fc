// The window as it was before any scaling: the logical screen is the window
// itself, a fixed 1280 x 960, drawn straight into. The reference the game's own
// window layer is compared with at that size.
#include "game_state.h"
#include "platform/sys.h"

bool vid_open()
{
    InitWindow(screenWidth, screenHeight, "Vextorm");
    if (!IsWindowReady()) return false;
    HideCursor();
    return true;
}

void vid_begin_frame() { BeginDrawing(); }

void vid_end_frame() { EndDrawing(); }

// Nothing held to show again: the direct window never watches a replay.
void vid_show_again()
{
    BeginDrawing();
    EndDrawing();
}

bool vid_gles() { return false; }

bool vid_shows_nothing() { return false; }

bool vid_cursor_shown() { return true; }
