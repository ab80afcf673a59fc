// The desktop window: the logical screen is the window itself.
#include "game_state.h"
#include "shell/sys.h"

bool vid_open()
{
    InitWindow(screenWidth, screenHeight, "Vextorm");
    if (!IsWindowReady()) return false;
    HideCursor();
    return true;
}

void vid_begin_frame() { BeginDrawing(); }

void vid_end_frame() { EndDrawing(); }

bool vid_gles() { return false; }
